#include "Platform/Views/ViewHost.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "Platform/AppKit/EventMonitors.h"
#include "Platform/AppKit/EventMonitorsControl.h"
#include "Platform/Views/Internal/Resolve.h"
#include "Platform/Views/Internal/Scene.h"

namespace platform::views {

using namespace detail;

namespace {

// Shared with the components' invalidators, which may outlive the host.
struct InvalidationFlag {
  bool dirty = true;
  std::function<void()> callback;
};

struct Visit {
  Element* element;
  double opacity;
  bool hidden;
  bool inModal;
  bool focusable = true;
};

void collect(Element& e, double opacity, bool hidden, bool inModal, std::vector<Visit>& out, bool focusable = true) {
  const double o = opacity * e.opacity;
  const bool h = hidden || e.hidden;
  const bool f = focusable && e.focusable;
  out.push_back({&e, o, h, inModal, f});
  for (auto& c : e.children) collect(*c, o, h, inModal, out, f);
}

std::string itemTitle(const View& item) {
  if (const auto* b = std::get_if<ButtonData>(&item.node()->payload))
    if (const auto* t = std::get_if<TextData>(&b->label.node()->payload)) return t->text;
  return {};
}

Node snapshot(const Visit& v) {
  const Element& e = *v.element;
  Node n;
  n.role = e.role;
  n.path = e.path;
  n.identifier = e.identifier;
  n.help = e.help;
  n.frame = e.frame;
  n.isEnabled = e.env.isEnabled;
  n.isHidden = v.hidden;
  n.opacity = v.opacity;
  n.inModal = v.inModal;
  n.isFocusable = v.focusable;
  n.keyboardShortcut = e.keyboardShortcut;
  for (const auto& item : e.contextMenu) n.contextMenu.push_back(itemTitle(item));
  if (const auto* t = dynamic_cast<const TextElement*>(&e)) {
    n.text = t->text;
    n.isTextSelectable = e.env.textSelectable;
    n.font = e.env.font;
    n.foreground = e.env.foregroundColor();
  } else if (const auto* s = dynamic_cast<const SymbolElement*>(&e)) {
    n.text = s->symbol.name;
    n.font = e.env.font;
    n.foreground = e.env.foregroundColor();
  } else if (const auto* chart = dynamic_cast<const ChartElement*>(&e)) {
    n.chart = chartContents(chart->data);
  } else if (const auto* sem = dynamic_cast<const SemanticElement*>(&e)) {
    n.text = sem->label;
    std::visit(
        [&n](const auto& d) {
          using D = std::decay_t<decltype(d)>;
          if constexpr (std::is_same_v<D, ToggleData>) {
            n.isOn = d.isOn.get();
          } else if constexpr (std::is_same_v<D, PickerData>) {
            n.options = d.options;
            if (auto i = d.selectedIndex()) n.selection = d.options[*i];
          } else if constexpr (std::is_same_v<D, SliderData>) {
            n.value = d.value.get();
          } else if constexpr (std::is_same_v<D, StepperData>) {
            n.value = d.get();
          } else if constexpr (std::is_same_v<D, TextFieldData>) {
            n.textValue = d.text.get();
          } else if constexpr (std::is_same_v<D, ProgressData>) {
            n.value = d.fraction;
          } else if constexpr (std::is_same_v<D, DisclosureData>) {
            n.isOn = d.expanded;
          } else if constexpr (std::is_same_v<D, std::optional<Binding<bool>>>) {
            n.isOn = true;
          }
        },
        sem->data);
  }
  return n;
}

}  // namespace

struct ViewHost::State {
  Size size;
  std::function<View()> root;
  ColorScheme scheme;
  ComponentStore components;
  std::set<std::string> pressed;
  std::map<std::string, double> scrollOffsets;
  std::set<std::string> expanded;  // disclosure groups the user opened, by place
  Scene scene;
  std::shared_ptr<InvalidationFlag> flag = std::make_shared<InvalidationFlag>();
  std::function<void()> invalidate;
  std::vector<Subscription> observations;
  std::shared_ptr<EventMonitors> keyMonitors;
  // Views with lifecycle actions in the last tree, by place, with what to run
  // when they leave it.
  std::map<std::string, std::vector<std::function<void()>>> shown;
  int rebuilds = 0;

  void rebuild() {
    flag->dirty = false;
    Environment env;
    env.colorScheme = scheme;
    std::vector<Modal> modals;
    const auto previousScrollOffsets = std::exchange(scrollOffsets, {});
    ResolveContext ctx{components, pressed, modals, &previousScrollOffsets, &scrollOffsets, &expanded};
    components.beginPass();
    scene.root = resolve(root(), env, "", ctx);
    scene.modals = std::move(modals);
    components.endPass();
    layoutScene(scene, size);
    ++rebuilds;
    runLifecycle();
  }

  void runLifecycle() {
    std::map<std::string, std::vector<std::function<void()>>> now;
    std::vector<std::function<void()>> appearing;
    auto walk = [&](Element& e, auto&& self) -> void {
      if (!e.onAppear.empty() || !e.onDisappear.empty()) {
        if (!shown.contains(e.path)) appearing.insert(appearing.end(), e.onAppear.begin(), e.onAppear.end());
        now[e.path] = e.onDisappear;
      }
      for (auto& c : e.children) self(*c, self);
    };
    walk(*scene.root, walk);
    for (auto& m : scene.modals) walk(*m.root, walk);
    std::vector<std::function<void()>> leaving;
    for (auto& [path, actions] : shown)
      if (!now.contains(path)) leaving.insert(leaving.end(), actions.begin(), actions.end());
    shown = std::move(now);
    // Actions may change the model; that marks the tree for another rebuild.
    for (auto& action : leaving) action();
    for (auto& action : appearing) action();
  }

  void ensure() {
    if (flag->dirty || !scene.root) rebuild();
  }

  std::vector<Visit> visits() {
    ensure();
    std::vector<Visit> out;
    collect(*scene.root, 1, false, false, out);
    for (auto& m : scene.modals) collect(*m.root, 1, false, true, out);
    return out;
  }

  static bool matches(const Visit& v, const By& q, bool includeHidden) {
    const By::Kind kind = q.kind_;
    const std::string& value = q.value_;
    const std::optional<Role> role = q.role_;
    if (v.hidden && !includeHidden) return false;
    if (role && v.element->role != *role) return false;
    const Element& e = *v.element;
    switch (kind) {
      case By::Kind::role: return true;
      case By::Kind::identifier: return e.identifier == value;
      case By::Kind::text: {
        if (const auto* t = dynamic_cast<const TextElement*>(&e)) return t->text == value;
        if (const auto* s = dynamic_cast<const SemanticElement*>(&e)) return s->label == value;
        if (const auto* i = dynamic_cast<const SymbolElement*>(&e)) return i->symbol.name == value;
        return false;
      }
    }
    return false;
  }

  // The control a query means: the matched node when it is one, else the
  // first control inside it (an identifier often sits on a padded wrapper).
  template <class D>
  std::pair<SemanticElement*, const Visit*> control(const By& q, const std::vector<Visit>& all,
                                                    const std::function<bool(const D&)>& accept = {}) const {
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!matches(all[i], q, false)) continue;
      // Pre-order: the nodes of i's subtree follow it directly.
      const std::size_t end = i + subtreeSize(*all[i].element);
      for (std::size_t j = i; j < end && j < all.size(); ++j) {
        auto* sem = dynamic_cast<SemanticElement*>(all[j].element);
        if (sem && std::holds_alternative<D>(sem->data) && !all[j].hidden &&
            (!accept || accept(std::get<D>(sem->data))))
          return {sem, &all[j]};
      }
    }
    return {nullptr, nullptr};
  }

  static std::size_t subtreeSize(const Element& e) {
    std::size_t n = 1;
    for (const auto& c : e.children) n += subtreeSize(*c);
    return n;
  }

  // Runs `f` on the payload of the control `q` means, when it takes input;
  // `f` answers whether it acted. The tree is rebuilt afterwards.
  template <class D, class F>
  bool act(const By& q, F&& f, const std::function<bool(const D&)>& accept = {}) {
    const auto all = visits();
    auto [element, visit] = control<D>(q, all, accept);
    if (!element || !usable(*visit)) return false;
    D payload = std::get<D>(element->data);  // a copy: the action may outlive this tree
    const bool acted = f(payload);
    rebuild();
    return acted;
  }

  bool usable(const Visit& v) const {
    if (!v.element->env.isEnabled || v.hidden) return false;
    // Only the topmost sheet or alert takes input while one is up.
    if (!scene.modals.empty()) {
      const Element* top = scene.modals.back().root.get();
      auto inside = [&](const Element& e, auto&& self) -> bool {
        if (&e == v.element) return true;
        for (const auto& c : e.children)
          if (self(*c, self)) return true;
        return false;
      };
      return inside(*top, inside);
    }
    return true;
  }
};

ViewHost::ViewHost(Size size, std::function<View()> root, ColorScheme scheme) : state_(std::make_unique<State>()) {
  state_->size = size;
  state_->root = std::move(root);
  state_->scheme = scheme;
  state_->invalidate = [weak = std::weak_ptr<InvalidationFlag>(state_->flag)] {
    if (auto flag = weak.lock()) {
      flag->dirty = true;
      if (flag->callback) flag->callback();
    }
  };
  state_->components.setInvalidator(state_->invalidate);
}

ViewHost::~ViewHost() = default;

void ViewHost::setSize(Size size) {
  state_->size = size;
  state_->flag->dirty = true;
}
void ViewHost::setColorScheme(ColorScheme scheme) {
  state_->scheme = scheme;
  state_->flag->dirty = true;
}
Size ViewHost::size() const { return state_->size; }
void ViewHost::rebuild() { state_->rebuild(); }
bool ViewHost::needsRebuild() const { return state_->flag->dirty; }
int ViewHost::rebuildCount() const { return state_->rebuilds; }
void ViewHost::setOnInvalidate(std::function<void()> callback) { state_->flag->callback = std::move(callback); }
void ViewHost::observe(ObservableObject& model) {
  state_->observations.push_back(model.objectWillChange().subscribe(state_->invalidate, nullptr));
}

std::optional<Node> ViewHost::find(const By& q, bool includeHidden) {
  for (const auto& v : state_->visits())
    if (State::matches(v, q, includeHidden)) return snapshot(v);
  return std::nullopt;
}

std::vector<Node> ViewHost::findAll(const By& q, bool includeHidden) {
  std::vector<Node> result;
  for (const auto& v : state_->visits())
    if (State::matches(v, q, includeHidden)) result.push_back(snapshot(v));
  return result;
}

std::vector<std::string> ViewHost::texts() {
  std::vector<std::string> result;
  for (const auto& v : state_->visits())
    if (!v.hidden)
      if (const auto* t = dynamic_cast<const TextElement*>(v.element); t && !t->text.empty()) result.push_back(t->text);
  return result;
}

Size ViewHost::contentSize() {
  state_->ensure();
  return state_->scene.root->frame.size();
}

Size ViewHost::idealSize() {
  state_->ensure();
  return state_->scene.root->measure(ProposedSize::unspecified());
}

bool ViewHost::tap(const By& q) {
  return state_->act<ButtonData>(
      q,
      [](ButtonData& d) {
        if (d.action) d.action();
        return true;
      },
      [](const ButtonData& d) { return d.count == 1; });
}

bool ViewHost::doubleTap(const By& q) {
  return state_->act<ButtonData>(
      q,
      [](ButtonData& d) {
        if (d.action) d.action();
        return true;
      },
      [](const ButtonData& d) { return d.count == 2; });
}

bool ViewHost::setOn(const By& q, bool on) {
  return state_->act<ToggleData>(q, [on](ToggleData& d) {
    d.isOn.set(on);
    return true;
  });
}

bool ViewHost::flip(const By& q) {
  return state_->act<ToggleData>(q, [](ToggleData& d) {
    d.isOn.set(!d.isOn.get());
    return true;
  });
}

bool ViewHost::choose(const By& q, const std::string& optionLabel) {
  return state_->act<PickerData>(q, [&optionLabel](PickerData& d) {
    const auto it = std::find(d.options.begin(), d.options.end(), optionLabel);
    if (it == d.options.end()) return false;
    d.choose(static_cast<std::size_t>(it - d.options.begin()));
    return true;
  });
}

bool ViewHost::typeText(const By& q, const std::string& text) {
  return state_->act<TextFieldData>(q, [&text](TextFieldData& d) {
    d.text.set(d.text.get() + text);
    return true;
  });
}

bool ViewHost::setText(const By& q, const std::string& text) {
  return state_->act<TextFieldData>(q, [&text](TextFieldData& d) {
    d.text.set(text);
    return true;
  });
}

bool ViewHost::submit(const By& q) {
  return state_->act<TextFieldData>(q, [](TextFieldData& d) {
    if (d.onSubmit) d.onSubmit();
    return true;
  });
}

bool ViewHost::slide(const By& q, double value) {
  return state_->act<SliderData>(q, [value](SliderData& d) {
    if (!std::isfinite(value)) return false;
    double v = bounded(value, d.minimum, d.maximum);
    if (d.step && *d.step > 0)
      v = bounded(d.minimum + std::round((v - d.minimum) / *d.step) * *d.step, d.minimum, d.maximum);
    d.value.set(v);
    return true;
  });
}

bool ViewHost::increment(const By& q) {
  return state_->act<StepperData>(q, [](StepperData& d) {
    d.set(bounded(d.get() + d.step, d.minimum, d.maximum));
    return true;
  });
}

bool ViewHost::decrement(const By& q) {
  return state_->act<StepperData>(q, [](StepperData& d) {
    d.set(bounded(d.get() - d.step, d.minimum, d.maximum));
    return true;
  });
}

bool ViewHost::chooseContextMenuItem(const By& q, const std::string& title) {
  auto all = state_->visits();
  for (const auto& v : all) {
    if (!State::matches(v, q, false)) continue;
    if (!state_->usable(v)) return false;
    for (const auto& item : v.element->contextMenu) {
      const auto* b = std::get_if<ButtonData>(&item.node()->payload);
      if (b && itemTitle(item) == title) {
        auto action = b->action;
        if (action) action();
        state_->rebuild();
        return true;
      }
    }
    return false;
  }
  return false;
}

bool ViewHost::expand(const By& q) { return setExpanded(q, true); }

bool ViewHost::collapse(const By& q) { return setExpanded(q, false); }

bool ViewHost::setExpanded(const By& q, bool open) {
  auto all = state_->visits();
  auto [element, visit] = state_->control<DisclosureData>(q, all);
  if (!element || !state_->usable(*visit)) return false;
  const auto binding = std::get<DisclosureData>(element->data).isExpanded;
  if (binding) {
    binding->set(open);
  } else if (open) {
    state_->expanded.insert(element->path);
  } else {
    state_->expanded.erase(element->path);
  }
  state_->rebuild();
  return true;
}

bool ViewHost::press(const By& q) {
  auto all = state_->visits();
  auto [element, visit] = state_->control<ButtonData>(q, all);
  if (!element || !state_->usable(*visit)) return false;
  state_->pressed.insert(element->path);
  state_->rebuild();
  return true;
}

void ViewHost::release() {
  state_->pressed.clear();
  state_->rebuild();
}

void ViewHost::routeKeysThrough(std::shared_ptr<EventMonitors> monitors) { state_->keyMonitors = std::move(monitors); }

bool ViewHost::pressKey(std::uint16_t keyCode, std::uint64_t modifierFlags) {
  if (state_->keyMonitors) {
    if (!EventMonitors::Control::of(*state_->keyMonitors).sendKeyDown(keyCode, modifierFlags)) {
      // A monitor may have changed what the tree shows.
      state_->ensure();
      return true;
    }
  }
  constexpr std::uint16_t returnKey = 36;
  constexpr std::uint16_t escapeKey = 53;
  // Shift, Control, Option and Command.
  constexpr std::uint64_t modifierFamilies = 0x1E0000;
  if ((modifierFlags & modifierFamilies) != 0) return false;
  KeyboardShortcut wanted;
  if (keyCode == returnKey)
    wanted = KeyboardShortcut::defaultAction;
  else if (keyCode == escapeKey)
    wanted = KeyboardShortcut::cancelAction;
  else
    return false;

  const auto all = state_->visits();
  // Only the front window answers (the topmost sheet or alert when one is
  // up), and only with an enabled button: usable() says both.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Element& e = *all[i].element;
    if (e.keyboardShortcut != wanted || all[i].hidden) continue;
    const std::size_t end = i + State::subtreeSize(e);
    for (std::size_t j = i; j < end && j < all.size(); ++j) {
      auto* sem = dynamic_cast<SemanticElement*>(all[j].element);
      if (!sem || !std::holds_alternative<ButtonData>(sem->data)) continue;
      if (!state_->usable(all[j])) break;
      auto action = std::get<ButtonData>(sem->data).action;
      if (action) action();
      state_->rebuild();
      return true;
    }
  }
  return false;
}

RenderedImage ViewHost::render(double scale, bool windowBackground) {
  state_->ensure();
  auto image = drawScene(state_->scene, state_->size, scale, state_->scheme, windowBackground);
  return image ? std::move(*image) : RenderedImage{};
}

std::optional<RenderedImage> renderOffscreen(const View& view, Size size, ColorScheme scheme, double scale) {
  ComponentStore components;
  std::set<std::string> pressed;
  Scene scene;
  ResolveContext ctx{components, pressed, scene.modals};
  Environment env;
  env.colorScheme = scheme;
  components.beginPass();
  scene.root = resolve(view, env, "", ctx);
  components.endPass();
  layoutScene(scene, size);
  return drawScene(scene, size, scale, scheme, false);
}

}  // namespace platform::views
