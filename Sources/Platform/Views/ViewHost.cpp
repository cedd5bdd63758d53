#include "Platform/Views/ViewHost.h"
#include "Platform/Events/KeyCodes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Views/Internal/Resolve.h"
#include "Platform/Views/Internal/Scene.h"

namespace platform::views {

using namespace detail;

namespace {

// Shared with the components' invalidators, which may outlive the host.
struct InvalidationFlag {
  bool dirty = true;
  std::function<void()> callback;
  std::optional<Animation> animation;
};

struct Visit {
  Element* element;
  double opacity;
  bool hidden;
  bool inModal;
  bool focusable = true;
  bool hitTesting = true;
  std::optional<Rect> clip;  // what scroll views and clip shapes around it leave visible
  std::size_t parent = SIZE_MAX;
  const Binding<bool>* focusBinding = nullptr;  // the nearest focus modifier around it
  bool accessibilityHidden = false;             // it or a view around it
};

std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  const double x = std::max(a->x, b.x);
  const double y = std::max(a->y, b.y);
  return Rect{x, y, std::max(0.0, std::min(a->maxX(), b.maxX()) - x), std::max(0.0, std::min(a->maxY(), b.maxY()) - y)};
}

void collect(Element& e, const Visit& around, std::vector<Visit>& out) {
  Visit v{&e,
          around.opacity * e.opacity,
          around.hidden || e.hidden,
          around.inModal,
          around.focusable && e.focusable,
          around.hitTesting && e.hitTesting,
          around.clip,
          around.parent,
          e.focusBinding ? &*e.focusBinding : around.focusBinding,
          around.accessibilityHidden || e.accessibilityHidden};
  if (e.clip) v.clip = intersect(v.clip, e.frame);
  const std::size_t self = out.size();
  out.push_back(v);
  Visit inner = v;
  inner.parent = self;
  if (dynamic_cast<const ScrollElement*>(&e)) inner.clip = intersect(inner.clip, e.frame);
  for (auto& c : e.children) collect(*c, inner, out);
}

void collect(Element& root, bool inModal, std::vector<Visit>& out) {
  Visit top{nullptr, 1, false, inModal};
  collect(root, top, out);
}

bool isTextControl(const Element& e) {
  const auto* sem = dynamic_cast<const SemanticElement*>(&e);
  return sem && std::holds_alternative<TextFieldData>(sem->data);
}

// Whether a click at the element lands on it: what it draws, or its whole
// frame with a content shape or as a text control (a click anywhere in a
// field or editor puts the caret there, not only on its text).
bool takesClicks(const Element& e) {
  if (e.contentShape || isTextControl(e)) return true;
  if (const auto* t = dynamic_cast<const TextElement*>(&e)) return !t->text.empty();
  if (const auto* shape = dynamic_cast<const ShapeElement*>(&e)) {
    // An outline (a card's border over its content) takes no clicks inside.
    if (shape->data.mode != ShapeData::Mode::fill) return false;
    const auto* color = shape->data.fill ? std::get_if<Color>(&shape->data.fill->value()) : nullptr;
    return !(color && *color == Color::clear);
  }
  return dynamic_cast<const SymbolElement*>(&e) || dynamic_cast<const BitmapElement*>(&e) ||
         dynamic_cast<const CanvasElement*>(&e) || dynamic_cast<const ChartElement*>(&e) ||
         dynamic_cast<const DividerElement*>(&e);
}

// The part of a view's frame that the clips around it leave on screen.
Rect visiblePart(const Visit& v) { return v.clip ? *intersect(v.clip, v.element->frame) : v.element->frame; }

// Whether a click in the visible part of a view's frame lands on it.
bool catchesClicks(const Visit& v) { return !v.hidden && v.hitTesting && takesClicks(*v.element); }

// Whether a shape draws anything: an outline, or a fill that is not clear.
bool paints(const ShapeElement& shape) {
  if (shape.hidden || shape.opacity <= 0) return false;
  if (shape.data.mode != ShapeData::Mode::fill) return true;
  const auto* color = shape.data.fill ? std::get_if<Color>(&shape.data.fill->value()) : nullptr;
  return !(color && *color == Color::clear);
}

// A background or overlay that draws a shape over the whole of what it
// lies on: a card, a chip, a control's bezel.
bool isBox(const Element& e) {
  const auto* layered = dynamic_cast<const LayerElement*>(&e);
  if (!layered) return false;
  const Rect box = e.frame;
  auto sameFrame = [&box](const Rect& r) {
    return std::abs(r.x - box.x) < 0.5 && std::abs(r.y - box.y) < 0.5 && std::abs(r.width - box.width) < 0.5 &&
           std::abs(r.height - box.height) < 0.5;
  };
  auto drawsBox = [&](const Element& layer, auto&& self) -> bool {
    if (layer.hidden || layer.opacity <= 0) return false;
    if (const auto* shape = dynamic_cast<const ShapeElement*>(&layer)) return paints(*shape) && sameFrame(shape->frame);
    for (const auto& c : layer.children)
      if (self(*c, self)) return true;
    return false;
  };
  // The layer is the child that is not the content (LayerElement::behind).
  for (const auto& c : e.children)
    if (drawsBox(*c, drawsBox)) return true;
  return false;
}

std::string itemTitle(const View& item) {
  if (const auto* b = std::get_if<ButtonData>(&item.node()->payload))
    if (const auto* t = std::get_if<TextData>(&b->label.node()->payload)) return t->text;
  return {};
}

Node snapshot(const Visit& v, const TextView* editor) {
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
  n.accessibilityLabel = e.accessibilityLabel;
  n.accessibilityValue = e.accessibilityValue;
  n.isAccessibilityHidden = v.accessibilityHidden;
  n.rotation = e.rotation;
  n.dragFiles = e.dragFiles;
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
        [&n, sem, editor](const auto& d) {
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
            n.isFocused = sem->focused;
            n.showsFocusRing = sem->focused && sem->env.focusEffect;
            if (editor && editor->string() == *n.textValue) {
              if (editor->hasMarkedText()) n.markedText = editor->markedText();
              n.selectedRange = editor->selectedRange();
            } else {
              n.selectedRange = TextRange{unicode::utf16Length(*n.textValue), 0};
            }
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

// What ViewHost::display() last drew, kept to be redrawn where it changed.
// At namespace scope: clang 14 to 16 ask whether a class nested in one
// being defined can be built with no arguments before reading its member
// initialisers, answer no, and std::optional<>::emplace() keeps that answer.
struct ShownPicture {
  RenderedImage image;
  std::vector<std::uint32_t> scratch;
  Size size;
  bool windowBackground = false;
  ColorScheme scheme = ColorScheme::light;
};

}  // namespace

struct ViewHost::State {
  Size size;
  std::function<View()> root;
  // The tree last resolved. Before everything made from it, so that what
  // it keeps (View::keeping) goes after all of that.
  View tree;
  ColorScheme scheme;
  ComponentStore components;
  std::set<std::string> pressed;
  std::map<std::string, ScrollMemory> scrolls;
  std::set<std::string> expanded;  // disclosure groups the user opened, by place
  Scene scene;
  std::shared_ptr<InvalidationFlag> flag = std::make_shared<InvalidationFlag>();
  std::function<void()> invalidate;
  std::vector<Subscription> observations;
  std::shared_ptr<EventMonitors> keyMonitors;
  // Views with lifecycle actions in the last tree, by place, with what to run
  // when they leave it.
  std::map<std::string, std::vector<std::function<void()>>> shown;
  // The values onChange watched at the last rebuild, by place.
  struct Watched {
    std::shared_ptr<const void> value;
    bool (*equal)(const void*, const void*);
  };
  std::map<std::string, std::vector<Watched>> watched;
  // The text control holding the keyboard focus (its place), with the
  // focus binding around it.
  std::optional<std::string> focusedPath;
  std::optional<Binding<bool>> focusedBinding;
  std::optional<std::string> focusedBindingPlace;
  // What each focus binding said at the last rebuild, by place: only a
  // change moves the focus.
  std::map<std::string, bool> focusWanted;
  // The editing cores of the text controls over a binding, by place.
  std::map<std::string, std::shared_ptr<TextView>> fieldEditors;
  int rebuilds = 0;
  // What display() last drew, and what changed since: everything, or the
  // union of the rects rebuilds gave.
  std::optional<ShownPicture> displayed;
  std::optional<Rect> changedSinceDisplay;

  void rebuild(std::optional<Rect> changed = std::nullopt) {
    noteChange(changed);
    flag->dirty = false;
    Environment env;
    env.colorScheme = scheme;
    // The tree before goes once what was made from it has gone: after the
    // new tree has taken the components' places.
    const View previous = std::exchange(tree, root());
    // Lazy stacks build their rows from what the last layout found; when
    // this one shows rows they did not build (the first layout, a new size,
    // content moved above them), once more from what it found.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<Modal> modals;
      const auto previousScrolls = std::exchange(scrolls, {});
      ResolveContext ctx{components, pressed, modals, &previousScrolls, &scrolls, &expanded};
      ctx.hostSize = size;
      ctx.visibleHeight = size.height;
      components.beginPass();
      scene.root = resolve(tree, env, "", ctx);
      scene.modals = std::move(modals);
      components.endPass();
      layoutScene(scene, size);
      if (std::none_of(scrolls.begin(), scrolls.end(), [](const auto& s) { return s.second.rowsMissing; })) break;
    }
    ++rebuilds;
    settleFocus();
    runLifecycle();
  }

  void runLifecycle() {
    std::map<std::string, std::vector<std::function<void()>>> now;
    std::vector<std::function<void()>> appearing;
    std::map<std::string, std::vector<Watched>> watchedNow;
    std::vector<std::function<void()>> changing;
    std::set<std::string> editors;
    auto walk = [&](Element& e, auto&& self) -> void {
      if (!e.onAppear.empty() || !e.onDisappear.empty()) {
        if (!shown.contains(e.path)) appearing.insert(appearing.end(), e.onAppear.begin(), e.onAppear.end());
        now[e.path] = e.onDisappear;
      }
      if (!e.onChange.empty()) {
        const auto before = watched.find(e.path);
        auto& list = watchedNow[e.path];
        for (std::size_t i = 0; i < e.onChange.size(); ++i) {
          const ChangeMod& change = e.onChange[i];
          list.push_back({change.value, change.equal});
          if (before == watched.end() || i >= before->second.size()) continue;
          const Watched& was = before->second[i];
          if (was.equal == change.equal && !change.equal(was.value.get(), change.value.get()))
            changing.push_back(change.action);
        }
      }
      if (isTextControl(e)) editors.insert(e.path);
      for (auto& c : e.children) self(*c, self);
    };
    walk(*scene.root, walk);
    for (auto& m : scene.modals) walk(*m.root, walk);
    std::erase_if(fieldEditors, [&](const auto& entry) { return !editors.contains(entry.first); });
    std::vector<std::function<void()>> leaving;
    for (auto& [path, actions] : shown)
      if (!now.contains(path)) leaving.insert(leaving.end(), actions.begin(), actions.end());
    shown = std::move(now);
    watched = std::move(watchedNow);
    // Actions may change the model; that marks the tree for another rebuild.
    for (auto& action : leaving) action();
    for (auto& action : appearing) action();
    for (auto& action : changing) action();
  }

  void noteChange(std::optional<Rect> changed) {
    if (!displayed) return;
    if (!changed) {
      displayed.reset();
    } else {
      changedSinceDisplay = changedSinceDisplay ? changedSinceDisplay->united(*changed) : *changed;
    }
  }

  // A few passes at most: what the last one's actions changed (a focus
  // binding, an onChange) shows in the next, as in one update of a window.
  void ensure() {
    for (int pass = 0; pass < 4 && (flag->dirty || !scene.root); ++pass) rebuild();
  }

  std::vector<Visit> visits() {
    ensure();
    return collectAll();
  }

  std::vector<Visit> collectAll() {
    std::vector<Visit> out;
    collect(*scene.root, false, out);
    for (auto& m : scene.modals) collect(*m.root, true, out);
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
      case By::Kind::path: return e.path == value;
      case By::Kind::text: {
        if (const auto* t = dynamic_cast<const TextElement*>(&e)) return t->text == value;
        if (const auto* s = dynamic_cast<const SemanticElement*>(&e)) return s->label == value;
        if (const auto* i = dynamic_cast<const SymbolElement*>(&e)) return i->symbol.name == value;
        return false;
      }
    }
    return false;
  }

  Node snapshotOf(const Visit& v) const {
    const TextView* editor = nullptr;
    if (const auto* sem = dynamic_cast<const SemanticElement*>(v.element)) {
      if (const auto* d = std::get_if<TextFieldData>(&sem->data)) {
        if (d->editor) {
          editor = d->editor.get();
        } else if (const auto it = fieldEditors.find(sem->path); it != fieldEditors.end()) {
          editor = it->second.get();
        }
      }
    }
    return snapshot(v, editor);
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

  // ---- Focus and editing ----------------------------------------------------

  bool focusableText(const Visit& v) const { return isTextControl(*v.element) && v.focusable && usable(v); }

  // Moves the focus to the control at `path` (none: nowhere), writing the
  // focus bindings of the control it leaves and of the one it enters.
  void moveFocus(const std::optional<std::string>& path, const Binding<bool>* binding,
                 const std::string* bindingPlace = nullptr) {
    if (path == focusedPath) return;
    const std::optional<Binding<bool>> leaving = std::exchange(focusedBinding, std::nullopt);
    const std::optional<std::string> leavingPlace = std::exchange(focusedBindingPlace, std::nullopt);
    focusedPath = path;
    if (binding) focusedBinding = *binding;
    if (bindingPlace) focusedBindingPlace = *bindingPlace;
    if (leaving && leaving->get()) leaving->set(false);
    if (leavingPlace) focusWanted[*leavingPlace] = false;
    if (focusedBinding && !focusedBinding->get()) focusedBinding->set(true);
    if (focusedBindingPlace) focusWanted[*focusedBindingPlace] = true;
  }

  // The place of the focus modifier nearest around a visit.
  static const std::string* bindingPlace(const std::vector<Visit>& all, std::size_t at) {
    for (std::size_t i = at; i != SIZE_MAX; i = all[i].parent)
      if (all[i].element->focusBinding) return &all[i].element->path;
    return nullptr;
  }

  // After a rebuild: a focus binding that turned true takes the focus to its
  // control, one that turned false takes it away (what a binding says
  // without changing moves nothing, so two that both read true do not
  // fight); the focus leaves a control that is gone or cannot take it; the
  // control that holds it knows.
  void settleFocus() {
    const auto all = collectAll();
    if (focusedPath) {
      const auto at =
          std::find_if(all.begin(), all.end(), [&](const Visit& v) { return v.element->path == focusedPath; });
      if (at == all.end()) {
        // Its owner may be gone with it: its binding is not touched.
        focusedPath.reset();
        focusedBinding.reset();
        focusedBindingPlace.reset();
      } else if (!focusableText(*at)) {
        moveFocus(std::nullopt, nullptr);
      }
    }
    std::map<std::string, bool> wantedNow;
    std::optional<std::size_t> request;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Element& e = *all[i].element;
      if (!e.focusBinding) continue;
      const bool wanted = e.focusBinding->get();
      const auto before = focusWanted.find(e.path);
      const bool was = before != focusWanted.end() && before->second;
      wantedNow[e.path] = wanted;
      if (wanted == was) continue;
      const std::size_t end = i + subtreeSize(e);
      std::optional<std::size_t> target;
      for (std::size_t j = i; j < end && j < all.size() && !target; ++j)
        if (focusableText(all[j])) target = j;
      if (!target) continue;
      if (wanted && !request) request = i;
      if (!wanted && focusedPath == all[*target].element->path) moveFocus(std::nullopt, nullptr);
    }
    focusWanted = std::move(wantedNow);
    if (request) {
      const Element& holder = *all[*request].element;
      const std::size_t end = *request + subtreeSize(holder);
      for (std::size_t j = *request; j < end && j < all.size(); ++j) {
        if (!focusableText(all[j])) continue;
        moveFocus(all[j].element->path, &*holder.focusBinding, &holder.path);
        break;
      }
    }
    for (const Visit& v : all)
      if (auto* sem = dynamic_cast<SemanticElement*>(v.element)) sem->focused = sem->path == focusedPath;
  }

  // The focused control, and its editing core in line with its binding.
  struct Focused {
    SemanticElement* element = nullptr;
    std::shared_ptr<TextView> editor;
  };
  std::optional<Focused> focused() {
    if (!focusedPath) return std::nullopt;
    const auto all = visits();
    for (const Visit& v : all) {
      if (v.element->path != focusedPath || !focusableText(v)) continue;
      auto* sem = static_cast<SemanticElement*>(v.element);
      return Focused{sem, editorFor(*sem)};
    }
    return std::nullopt;
  }

  std::shared_ptr<TextView> editorFor(SemanticElement& e) {
    const auto& d = std::get<TextFieldData>(e.data);
    if (d.editor) return d.editor;
    auto& editor = fieldEditors[e.path];
    if (!editor) editor = std::make_shared<TextView>();
    // The binding changed underneath (the model cleared the field): the
    // editor takes its text, and a composition in it goes.
    if (const std::string bound = d.text.get(); editor->string() != bound) editor->setString(bound);
    editor->onTextChange = [text = d.text](const std::string& value) { text.set(value); };
    return editor;
  }

  // A key the focused control takes; whether it did.
  static bool edit(TextView& editor, const TextFieldData& data, std::uint16_t keyCode, std::uint64_t flags,
                   const std::string& characters) {
    if ((flags & keys::commandFlag) != 0) {
      if (keyCode == keys::a) {
        editor.selectAll();
        return true;
      }
      if (keyCode == keys::z) {
        if ((flags & keys::shiftFlag) != 0) {
          editor.redo();
        } else {
          editor.undo();
        }
        return true;
      }
      return false;
    }
    if ((flags & keys::controlFlag) != 0) return false;
    switch (keyCode) {
      case keys::deleteKey: editor.deleteBackward(); return true;
      case keys::forwardDelete: editor.deleteForward(); return true;
      case keys::leftArrow: editor.moveLeft(); return true;
      case keys::rightArrow: editor.moveRight(); return true;
      case keys::returnKey:
      case keys::enter:
        if (data.multiline) {
          editor.insertText("\n");
        } else {
          editor.unmarkText();
          if (!data.onSubmit) return false;
          data.onSubmit();
        }
        return true;
      case keys::tab:
      case keys::escape:
      case keys::downArrow:
      case keys::upArrow: return false;
      default: break;
    }
    const bool printable =
        !characters.empty() && static_cast<unsigned char>(characters.front()) >= 0x20 && characters.front() != 0x7f;
    if (!printable) return false;
    editor.unmarkText();
    editor.insertText(characters);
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
      if (auto animation = detail::currentAnimation()) flag->animation = animation;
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
void ViewHost::rebuild(Rect changed) { state_->rebuild(changed); }
bool ViewHost::needsRebuild() const { return state_->flag->dirty; }
int ViewHost::rebuildCount() const { return state_->rebuilds; }
void ViewHost::setOnInvalidate(std::function<void()> callback) { state_->flag->callback = std::move(callback); }
void ViewHost::observe(ObservableObject& model) {
  state_->observations.push_back(model.objectWillChange().subscribe(state_->invalidate, nullptr));
}

std::optional<Node> ViewHost::find(const By& q, bool includeHidden) {
  for (const auto& v : state_->visits())
    if (State::matches(v, q, includeHidden)) return state_->snapshotOf(v);
  return std::nullopt;
}

std::vector<Node> ViewHost::findAll(const By& q, bool includeHidden) {
  std::vector<Node> result;
  for (const auto& v : state_->visits())
    if (State::matches(v, q, includeHidden)) result.push_back(state_->snapshotOf(v));
  return result;
}

std::vector<std::string> ViewHost::texts() {
  std::vector<std::string> result;
  for (const auto& v : state_->visits())
    if (!v.hidden)
      if (const auto* t = dynamic_cast<const TextElement*>(v.element); t && !t->text.empty()) result.push_back(t->text);
  return result;
}

std::vector<Placement> ViewHost::placements() {
  std::vector<Placement> result;
  for (const Visit& v : state_->visits()) {
    const Element& e = *v.element;
    Placement p{state_->snapshotOf(v)};
    if (v.parent != SIZE_MAX) p.parent = v.parent;
    p.clips = e.clip.has_value();
    p.isBox = isBox(e);
    p.visibleFrame = visiblePart(v);
    p.takesClicks = catchesClicks(v);
    if (const auto* shape = dynamic_cast<const ShapeElement*>(&e)) {
      p.draws = paints(*shape);
    } else {
      p.draws = dynamic_cast<const TextElement*>(&e) || dynamic_cast<const SymbolElement*>(&e) ||
                dynamic_cast<const BitmapElement*>(&e) || dynamic_cast<const CanvasElement*>(&e) ||
                dynamic_cast<const ChartElement*>(&e) || dynamic_cast<const DividerElement*>(&e);
    }
    if (const auto* scroll = dynamic_cast<const ScrollElement*>(&e)) {
      p.clips = true;
      p.scrollAxis = scroll->axis;
    } else if (const auto* t = dynamic_cast<const TextElement*>(&e); t && !t->text.empty()) {
      const TextElement::Drawn drawn = t->drawn();
      p.isTruncated = drawn.ellipsized;
      p.overflowsFrame = !drawn.fitsWidth || !drawn.fitsHeight;
    }
    result.push_back(std::move(p));
  }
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

// An editor its caller keeps is typed into as the user types; a field over
// a binding gets the text written through its binding.
bool ViewHost::typeText(const By& q, const std::string& text) {
  return state_->act<TextFieldData>(q, [&text](TextFieldData& d) {
    if (d.editor) {
      d.editor->setSelectedRange({unicode::utf16Length(d.editor->string()), 0});
      d.editor->insertText(text);
    } else {
      d.text.set(d.text.get() + text);
    }
    return true;
  });
}

bool ViewHost::setText(const By& q, const std::string& text) {
  return state_->act<TextFieldData>(q, [&text](TextFieldData& d) {
    if (d.editor) {
      d.editor->selectAll();
      d.editor->insertText(text);
    } else {
      d.text.set(text);
    }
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

bool ViewHost::scroll(const By& q, double distance) {
  const auto all = state_->visits();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!State::matches(all[i], q, false)) continue;
    ScrollElement* scroll = nullptr;
    for (std::size_t j = i; j != SIZE_MAX && !scroll; j = all[j].parent)
      scroll = dynamic_cast<ScrollElement*>(all[j].element);
    const std::size_t end = std::min(all.size(), i + State::subtreeSize(*all[i].element));
    for (std::size_t j = i + 1; j < end && !scroll; ++j) scroll = dynamic_cast<ScrollElement*>(all[j].element);
    if (!scroll || !scroll->remembered || !std::isfinite(distance)) return false;
    const bool vertical = scroll->axis == Axis::vertical;
    const double room = vertical ? scroll->frame.height : scroll->frame.width;
    const double total = vertical ? scroll->contentSize.height : scroll->contentSize.width;
    double& offset = scroll->remembered->offset;
    const double was = offset;
    offset = bounded(offset + distance, 0, std::max(0.0, total - room));
    if (offset == was) return false;
    state_->rebuild();
    return true;
  }
  return false;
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

bool ViewHost::click(Point point, int count) {
  const auto all = state_->visits();
  for (std::size_t i = all.size(); i-- > 0;) {
    const Visit& v = all[i];
    if (!catchesClicks(v) || !visiblePart(v).contains(point)) continue;
    // While a sheet or alert is up, a click anywhere else reaches nothing.
    if (!state_->scene.modals.empty() && !state_->usable(v) && v.element->env.isEnabled) return false;
    for (std::size_t at = i; at != SIZE_MAX; at = all[at].parent) {
      auto* sem = dynamic_cast<SemanticElement*>(all[at].element);
      if (!sem) continue;
      if (const auto* button = std::get_if<ButtonData>(&sem->data)) {
        if (button->count != count) continue;
        if (!state_->usable(all[at])) return false;
        const auto action = button->action;
        if (action) action();
        state_->rebuild();
        return true;
      }
      if (!state_->usable(all[at])) return false;
      if (const auto* toggle = std::get_if<ToggleData>(&sem->data)) {
        if (count != 1) return false;
        const Binding<bool> isOn = toggle->isOn;
        isOn.set(!isOn.get());
        state_->rebuild();
        return true;
      }
      if (std::holds_alternative<DisclosureData>(sem->data)) {
        if (count != 1) return false;
        const bool open = std::get<DisclosureData>(sem->data).expanded;
        return setExpanded(By::path(sem->path), !open);
      }
      if (std::holds_alternative<TextFieldData>(sem->data)) {
        if (!state_->focusableText(all[at])) return false;
        state_->moveFocus(sem->path, all[at].focusBinding, State::bindingPlace(all, at));
        state_->rebuild();
        return true;
      }
      return false;
    }
    return false;
  }
  return false;
}

std::optional<Node> ViewHost::focusedNode() {
  const auto all = state_->visits();
  for (const auto& v : all)
    if (v.element->path == state_->focusedPath) return state_->snapshotOf(v);
  return std::nullopt;
}

bool ViewHost::focus(const By& q) {
  const auto all = state_->visits();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!State::matches(all[i], q, false)) continue;
    const std::size_t end = i + State::subtreeSize(*all[i].element);
    for (std::size_t j = i; j < end && j < all.size(); ++j) {
      if (!isTextControl(*all[j].element)) continue;
      if (!state_->focusableText(all[j])) return false;
      state_->moveFocus(all[j].element->path, all[j].focusBinding, State::bindingPlace(all, j));
      state_->rebuild();
      return true;
    }
  }
  return false;
}

void ViewHost::clearFocus() {
  state_->ensure();
  state_->moveFocus(std::nullopt, nullptr);
  state_->rebuild();
}

bool ViewHost::setMarkedText(const std::string& text) {
  const auto focused = state_->focused();
  if (!focused) return false;
  focused->editor->setMarkedText(text);
  state_->rebuild();
  return true;
}

bool ViewHost::insertText(const std::string& text) {
  const auto focused = state_->focused();
  if (!focused) return false;
  focused->editor->insertText(text);
  state_->rebuild();
  return true;
}

void ViewHost::routeKeysThrough(std::shared_ptr<EventMonitors> monitors) { state_->keyMonitors = std::move(monitors); }

bool ViewHost::pressKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) {
  std::string typed = characters;
  if (state_->keyMonitors) {
    const auto passed =
        EventMonitors::Control::of(*state_->keyMonitors).sendKeyDown(keyCode, modifierFlags, false, characters);
    if (!passed) {
      // A monitor may have changed what the tree shows.
      state_->ensure();
      return true;
    }
    keyCode = passed->keyCode;
    modifierFlags = passed->modifierFlags;
    typed = passed->characters;
  }
  constexpr std::uint64_t modifierFamilies = keys::shiftFlag | keys::controlFlag | keys::optionFlag | keys::commandFlag;

  // The input method sees the keys of a composition before the window does.
  if (auto focused = state_->focused();
      focused && focused->editor->hasMarkedText() &&
      (keyCode == keys::returnKey || keyCode == keys::enter || keyCode == keys::escape)) {
    focused->editor->unmarkText();
    state_->rebuild();
    return true;
  }

  if ((modifierFlags & modifierFamilies) == 0 && (keyCode == keys::returnKey || keyCode == keys::escape)) {
    const KeyboardShortcut wanted =
        keyCode == keys::returnKey ? KeyboardShortcut::defaultAction : KeyboardShortcut::cancelAction;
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
  }

  auto focused = state_->focused();
  if (!focused) return false;
  const TextFieldData data = std::get<TextFieldData>(focused->element->data);
  const bool used = State::edit(*focused->editor, data, keyCode, modifierFlags, typed);
  state_->rebuild();
  return used;
}

std::optional<Animation> ViewHost::lastAnimation() const { return state_->flag->animation; }

RenderedImage ViewHost::render(double scale, bool windowBackground) {
  state_->ensure();
  auto image = drawScene(state_->scene, state_->size, scale, state_->scheme, windowBackground);
  return image ? std::move(*image) : RenderedImage{};
}

const RenderedImage& ViewHost::display(double scale, bool windowBackground) {
  State& s = *state_;
  s.ensure();
  auto& shown = s.displayed;
  if (shown && (shown->size != s.size || shown->windowBackground != windowBackground || shown->scheme != s.scheme ||
                shown->image.scale != scale))
    shown.reset();
  std::optional<Rect> changed;
  if (shown) {
    // Nothing changed: the kept picture is what a drawing would give.
    if (!s.changedSinceDisplay) return shown->image;
    changed = s.changedSinceDisplay;
  } else {
    shown.emplace();
    shown->size = s.size;
    shown->windowBackground = windowBackground;
    shown->scheme = s.scheme;
  }
  s.changedSinceDisplay.reset();
  if (!redrawScene(s.scene, s.size, scale, s.scheme, windowBackground, changed, shown->image, shown->scratch))
    shown->image = {};
  return shown->image;
}

struct OffscreenScene::State {
  // The view prepared. First, so that what it keeps (View::keeping) goes
  // after everything made from it.
  View view;
  Size size;
  ColorScheme scheme = ColorScheme::light;
  ComponentStore components;
  std::set<std::string> pressed;
  Scene scene;
  std::shared_ptr<InvalidationFlag> flag = std::make_shared<InvalidationFlag>();
  std::set<std::string> appeared;
  std::map<std::string, ScrollMemory> scrolls;

  void resolveOnce() {
    flag->dirty = false;
    std::vector<Modal> modals;
    const auto previousScrolls = std::exchange(scrolls, {});
    ResolveContext ctx{components, pressed, modals, &previousScrolls, &scrolls};
    ctx.hostSize = size;
    ctx.visibleHeight = size.height;
    Environment env;
    env.colorScheme = scheme;
    components.beginPass();
    scene.root = resolve(view, env, "", ctx);
    scene.modals = std::move(modals);
    components.endPass();
  }

  // The appear actions of views that were not shown before; what they change
  // marks the tree dirty.
  void runAppearing() {
    std::vector<std::function<void()>> appearing;
    auto walk = [&](Element& e, auto&& self) -> void {
      if (!e.onAppear.empty() && appeared.insert(e.path).second)
        appearing.insert(appearing.end(), e.onAppear.begin(), e.onAppear.end());
      for (auto& c : e.children) self(*c, self);
    };
    walk(*scene.root, walk);
    for (auto& m : scene.modals) walk(*m.root, walk);
    for (auto& action : appearing) action();
  }
};

OffscreenScene::OffscreenScene(std::unique_ptr<State> state) : state_(std::move(state)) {}
OffscreenScene::~OffscreenScene() = default;

std::unique_ptr<OffscreenScene> OffscreenScene::prepare(const View& view, Size size, ColorScheme scheme) {
  auto state = std::make_unique<State>();
  state->view = view;
  state->size = size;
  state->scheme = scheme;
  state->components.setInvalidator([weak = std::weak_ptr<InvalidationFlag>(state->flag)] {
    if (const auto flag = weak.lock()) flag->dirty = true;
  });
  // What the last pass's actions changed shows in the next.
  for (int pass = 0;; ++pass) {
    state->resolveOnce();
    if (pass == 3) break;
    state->runAppearing();
    if (!state->flag->dirty) break;
  }
  layoutScene(state->scene, size);
  if (std::any_of(state->scrolls.begin(), state->scrolls.end(), [](const auto& s) { return s.second.rowsMissing; })) {
    // Lazy stacks built their rows before anything was laid out; once more
    // from what the layout found.
    state->resolveOnce();
    layoutScene(state->scene, size);
  }
  return std::unique_ptr<OffscreenScene>(new OffscreenScene(std::move(state)));
}

std::optional<RenderedImage> OffscreenScene::draw(double scale) const {
  return drawScene(state_->scene, state_->size, scale, state_->scheme, false);
}

std::optional<RenderedImage> renderOffscreen(const View& view, Size size, ColorScheme scheme, double scale) {
  return OffscreenScene::prepare(view, size, scheme)->draw(scale);
}

}  // namespace platform::views
