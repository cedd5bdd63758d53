/*
 * Turns a declarative View tree into a tree of Element objects for later layout and drawing.
 * resolve hands the root to resolveOne, which runs resolveInto over the view's payload variant;
 * modifiers go through resolveModified, which either wraps content in a new element or annotates
 * the elements the content produced. Controls are first composed into ordinary views by the *Body
 * helpers and resolved as the child of a SemanticElement that carries role, label and data.
 * Slash-separated path strings, built from child indices, identities and component type names, key
 * component state, scroll memory and the pressed and expanded sets. ResolveContext fields such as
 * owners, enclosingScroll and visibleHeight are set around a nested call and restored after it.
 */
#include "Platform/Views/Internal/Resolve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/Views/Internal/ControlDrawings.h"

namespace platform::views {

// Clears every seen mark, so that endPass can tell which entries the pass reached; it must run
// before the pass's obtain calls.
void ComponentStore::beginPass() {
  for (auto& [key, e] : entries_) e.seen = false;
}

void ComponentStore::endPass() {
  // Drops each entry that obtain did not reach since beginPass, so a component whose view left the
  // tree loses its state and the store releases it.
  std::erase_if(entries_, [](const auto& item) { return !item.second.seen; });
}

// Returns the component stored under key, calling make only when the key is new, so later passes
// get the same object and its state. Owners are recorded only at creation; those passed for an
// existing key are ignored.
std::shared_ptr<Component> ComponentStore::obtain(const std::string& key,
                                                  const std::function<std::shared_ptr<Component>()>& make,
                                                  const Owners& owners) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    auto component = make();
    // A new component gets the store's invalidator before it is stored or its body is asked for.
    component->invalidator_ = invalidator_;
    it = entries_.emplace(key, Entry{owners, std::move(component), false}).first;
  }
  // Marks the entry as reached, so endPass keeps it.
  it->second.seen = true;
  return it->second.component;
}

namespace detail {
namespace {

using Elements = std::vector<std::unique_ptr<Element>>;

void resolveInto(const View& view, const Environment& env, const std::string& path, std::optional<Axis> stackAxis,
                 ResolveContext& ctx, Elements& out);

// Always yields one element under path: nothing resolved becomes an EmptyElement carrying env and
// path, one element is returned as is.
std::unique_ptr<Element> resolveOne(const View& view, const Environment& env, const std::string& path,
                                    std::optional<Axis> stackAxis, ResolveContext& ctx) {
  Elements out;
  resolveInto(view, env, path, stackAxis, ctx, out);
  if (out.size() == 1) return std::move(out.front());
  if (out.empty()) {
    auto e = std::make_unique<EmptyElement>();
    e->env = env;
    e->path = path;
    return e;
  }
  // Several views where one is expected stack up vertically.
  auto stack = std::make_unique<StackElement>();
  stack->env = env;
  stack->path = path;
  stack->role = Role::stack;
  stack->children = std::move(out);
  return stack;
}

// Common setup for each element: a copy of the environment, its path and its role.
template <class E>
std::unique_ptr<E> make(const Environment& env, const std::string& path, Role role = Role::none) {
  auto e = std::make_unique<E>();
  e->env = env;
  e->path = path;
  e->role = role;
  return e;
}

// Sizes from callers' data: a NaN or negative length means none, so one bad
// value cannot spread through a stack and blank a whole pane.
std::optional<double> length(std::optional<double> v) {
  // For example -3 becomes 0 and NaN becomes none; a missing value stays missing.
  if (!v || std::isnan(*v)) return std::nullopt;
  return std::max(0.0, *v);
}
// NaN gives the fallback and a negative gives 0, so length(NaN, defaultSpacing) is defaultSpacing;
// infinity passes through unchanged.
double length(double v, double fallback = 0) { return std::isnan(v) ? fallback : std::max(0.0, v); }

// Cleans each of the eight optional lengths the same way; a maxWidth of -5 becomes 0, a NaN width
// becomes none. Alignment is left untouched.
Frame sanitized(Frame f) {
  for (auto* v :
       {&f.width, &f.height, &f.minWidth, &f.idealWidth, &f.maxWidth, &f.minHeight, &f.idealHeight, &f.maxHeight})
    *v = length(*v);
  return f;
}

// Replaces the last path segment with "#identity", so state follows the identity rather than the
// position: "root/2/1" with "row7" gives "root/2/#row7", and a path with no slash gives just
// "#row7".
std::string withIdentity(const std::string& path, const std::string& identity) {
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "#" + identity;
}

// Half opacity is what marks a disabled control in every composed body below.
View dimmedUnlessEnabled(View v, const Environment& env) { return env.isEnabled ? v : v.opacity(0.5); }

// ---- Controls, composed ---------------------------------------------------

View toggleBody(const ToggleData& d, const Environment& env) {
  const bool on = d.isOn.get();
  const bool showLabel = !env.labelsHidden && !d.label.empty();
  if (env.toggleStyle == ToggleStyle::switchStyle) {
    std::vector<View> row;
    if (showLabel) row.push_back(Text(d.label));
    row.push_back(Canvas(drawings::switchControl(on)).frame(32, 18));
    return dimmedUnlessEnabled(HStack(VAlign::center, 8, std::move(row)), env);
  }
  std::vector<View> row{Canvas(drawings::checkbox(on)).frame(14, 14)};
  if (showLabel) row.push_back(Text(d.label));
  return dimmedUnlessEnabled(HStack(VAlign::center, 6, std::move(row)), env);
}

View disclosureBody(const DisclosureData& d) {
  // The chevron at its own size: a symbol does not shrink to a smaller
  // frame, it would spill over the title and past the edge of the pane.
  // The group reads as its title; whether it is open is its state, not a
  // symbol's name.
  View header = HStack(VAlign::center, 4,
                       {Image(d.expanded ? "chevron.down"_symbol : "chevron.right"_symbol)
                            .foreground(Color::secondaryLabel)
                            .accessibilityHidden(),
                        Text(d.label)});
  if (!d.expanded) return header;
  // An open group with no content closure shows only an empty view under the header.
  return VStack(HAlign::leading, 6, {header, d.content ? d.content() : EmptyView()});
}

// selectedIndex is optional; comparing it with an index is false when none is selected, so no
// segment or radio is drawn as on.
View pickerBody(const PickerData& d, const Environment& env) {
  const auto selected = d.selectedIndex();
  const bool showLabel = !env.labelsHidden && !d.label.empty();
  View control;
  switch (env.pickerStyle) {
    case PickerStyle::segmented: {
      std::vector<View> segments;
      for (std::size_t i = 0; i < d.options.size(); ++i) {
        const bool on = selected == i;
        segments.push_back(Text(d.options[i])
                               .lineLimit(1)
                               .padding(EdgeInsets{3, 10, 3, 10})
                               .background(on ? View(RoundedRectangle(5).fill(Color::control)) : View(Color::clear)));
      }
      control = HStack(VAlign::center, 0, std::move(segments))
                    .padding(1)
                    .background(RoundedRectangle(6).fill(Color::quaternaryLabel));
      break;
    }
    case PickerStyle::radioGroup: {
      std::vector<View> rows;
      for (std::size_t i = 0; i < d.options.size(); ++i)
        rows.push_back(
            HStack(VAlign::center, 6, {Canvas(drawings::radio(selected == i)).frame(14, 14), Text(d.options[i])}));
      control = VStack(HAlign::leading, 6, std::move(rows));
      // The radio list returns early so its label sits at the top of the list rather than centred
      // beside it.
      if (showLabel) return dimmedUnlessEnabled(HStack(VAlign::top, 8, {Text(d.label), control}), env);
      return dimmedUnlessEnabled(control, env);
    }
    case PickerStyle::automatic:
    case PickerStyle::menu: {
      // As wide as the widest option, like a pop-up button.
      std::vector<View> layers;
      // Each option is laid in hidden, so the stack takes the width of the widest one whichever is
      // shown.
      for (const auto& option : d.options) layers.push_back(Text(option).hidden());
      // With no selection the shown layer is empty text.
      layers.push_back(Text(selected ? d.options[*selected] : std::string()));
      control = HStack(VAlign::center, 4,
                       {ZStack(Alignment::leading, std::move(layers)).lineLimit(1), Spacer(0),
                        Canvas(drawings::popUpChevrons()).frame(7, 12)})
                    .padding(EdgeInsets{3, 8, 3, 6})
                    .background(RoundedRectangle(5).fill(Color::control))
                    .overlay(RoundedRectangle(5).strokeBorder(Color::separator, 1));
      break;
    }
  }
  // Segmented and menu pickers keep the label vertically centred beside the control.
  if (showLabel) return dimmedUnlessEnabled(HStack(VAlign::center, 8, {Text(d.label), control}), env);
  return dimmedUnlessEnabled(control, env);
}

View sliderBody(const SliderData& d, const Environment& env) {
  // The fraction is (value - minimum) / span clamped to [0, 1]: minimum 0, maximum 10, value 15
  // gives 1.5 and so 1.0. A span of zero or less, or a NaN position, draws the thumb at 0.
  const double span = d.maximum - d.minimum;
  const double position = (d.value.get() - d.minimum) / span;
  const double fraction = span > 0 && !std::isnan(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
  // Stretches from 60 wide up to any width, 160 ideal, always 20 tall.
  Frame f;
  f.minWidth = 60;
  f.idealWidth = 160;
  f.maxWidth = infinity;
  f.height = 20;
  return dimmedUnlessEnabled(Canvas(drawings::slider(fraction)).frame(f), env);
}

View stepperBody(const StepperData& d, const Environment& env) {
  std::vector<View> row;
  if (!env.labelsHidden && !d.label.empty()) row.push_back(Text(d.label));
  // Only the arrows are drawn; the stepper's value is not shown here.
  row.push_back(Canvas(drawings::stepper()).frame(13, 22));
  return dimmedUnlessEnabled(HStack(VAlign::center, 6, std::move(row)), env);
}

View textFieldBody(const TextFieldData& d, const Environment& env) {
  const std::string value = d.text.get();
  const bool empty = value.empty();
  // An editor that draws no background fills all the space offered, text at the top leading corner
  // inset by the editor's textInset, in the editor's colour or the label colour.
  if (d.editor && !d.editor->drawsBackground) {
    // An editor over what its owner draws behind it.
    return dimmedUnlessEnabled(
        Text(value)
            .foreground(d.editor->textColor.value_or(Color::label))
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading})
            .padding(d.editor->textInset),
        env);
  }
  // An empty value shows the placeholder in the tertiary colour instead.
  View text = Text(empty ? d.placeholder : value).foreground(empty ? Color::tertiaryLabel : Color::label);
  Frame f;
  f.maxWidth = infinity;
  f.alignment = Alignment::leading;
  // Multiline grows both ways from 40 points tall with text at the top; a single-line field keeps
  // its text to one line.
  if (d.multiline) {
    f.maxHeight = infinity;
    f.alignment = Alignment::topLeading;
    f.minHeight = 40;
  } else {
    text = text.lineLimit(1);
  }
  // Plain style gets no padding, background or border.
  if (env.textFieldStyle == TextFieldStyle::plain) return dimmedUnlessEnabled(text.frame(f), env);
  return dimmedUnlessEnabled(text.frame(f)
                                 .padding(EdgeInsets{3, 5, 3, 5})
                                 .background(Rectangle().fill(Color::textBackground))
                                 .overlay(Rectangle().strokeBorder(Color::tertiaryLabel, 1)),
                             env);
}

View progressBody(const ProgressData& d) {
  // No fraction means indeterminate progress, shown as a 16 by 16 spinner; progress is not dimmed
  // when disabled.
  if (!d.fraction) return Canvas(drawings::spinner()).frame(16, 16);
  Frame f;
  f.minWidth = 40;
  f.idealWidth = 160;
  f.maxWidth = infinity;
  f.height = 6;
  // A NaN fraction draws an empty bar; others are clamped to [0, 1].
  return Canvas(drawings::progressBar(std::isnan(*d.fraction) ? 0.0 : std::clamp(*d.fraction, 0.0, 1.0))).frame(f);
}

// Builds the alert's card: symbol, title, optional message and a column of full-width buttons,
// fixed at 260 wide.
View alertBody(const Alert& alert, const std::optional<Binding<bool>>& binding) {
  std::vector<View> buttons;
  std::vector<AlertButton> list = alert.buttons;
  // An alert with no buttons still gets one, so it can be dismissed.
  if (list.empty()) list.push_back({"OK", {}, ButtonRole::none});
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Each button first sets the presenting binding to false, dismissing the alert, then runs its
    // own action if it has one.
    auto action = [a = list[i].action, binding] {
      if (binding) binding->set(false);
      if (a) a();
    };
    View b = Button(Text(list[i].title).frame({.maxWidth = infinity}), action, list[i].role);
    // The last button is the default one, drawn in the accent colour.
    if (i + 1 == list.size() && list[i].role != ButtonRole::cancel) b = b.buttonStyle(BorderedProminentButtonStyle{});
    buttons.push_back(b);
  }
  std::vector<View> rows{
      // The title says what the alert is about; the symbol only draws the eye.
      Image("exclamationmark.triangle"_symbol).font(Font::system(32)).accessibilityHidden(),
      Text(alert.title).font(Font::system(13, FontWeight::bold)).multilineTextAlignment(TextAlignment::center)};
  if (!alert.message.empty())
    rows.push_back(Text(alert.message).font(Font::system(11)).multilineTextAlignment(TextAlignment::center));
  rows.push_back(VStack(HAlign::center, 6, std::move(buttons)).padding(Edges::top, 6));
  return VStack(HAlign::center, 8, std::move(rows)).padding(16).frame({.width = 260});
}

// ---- Resolution -----------------------------------------------------------

// The rows of a lazy stack a rebuild builds, as [first, end): those its
// scroll view shows from where it was left, or from where showing its
// scrolledTo row takes it when this rebuild brings that row in (by the least
// scrolling, as the scroll view itself does once laid out), and a couple
// more on either side. What the last layout found tells where the stack
// sits and how tall the view is; before any layout the stack is taken to
// start the content and the view to be as tall as the host, which can only
// build more rows than are seen.
std::pair<std::size_t, std::size_t> rowsToBuild(const LazyStackElement& e, const LazyStackData& d,
                                                const std::string& path, const ResolveContext& ctx) {
  // An empty stack builds nothing.
  if (e.count == 0) return {0, 0};
  const double pitch = e.pitch();
  // With no pitch every row sits at the top, so building just row 0 stands for them all.
  if (pitch <= 0) return {0, 1};  // every row at the top, with no height: the first shows them all
  const ScrollElement* scroll = ctx.enclosingScroll;
  const bool scrolls = scroll && scroll->axis == Axis::vertical;
  // Without memory the stack is taken to start the content with nothing after it, the offset is 0
  // and the viewport is the visible height given by enclosing lazy stacks.
  double top = 0, after = 0, offset = 0, viewport = length(ctx.visibleHeight);
  if (scrolls && scroll->remembered) {
    const ScrollMemory& memory = *scroll->remembered;
    // top and after are the heights above and below this stack within the scroll content, as the
    // last layout stored them under the stack's path.
    if (const auto it = memory.lazyStacks.find(path); it != memory.lazyStacks.end()) {
      top = it->second.top;
      after = it->second.after;
    }
    offset = memory.offset;
    // A remembered viewport counts only if the host has not been resized since, and only where it
    // is smaller.
    if (memory.viewport && memory.hostSize == ctx.hostSize) viewport = std::min(viewport, *memory.viewport);
  }
  if (scrolls) {
    // The largest offset: top 100, stack 1000 tall, after 0 and viewport 300 give 800.
    const double limit = std::max(0.0, top + e.height() + after - viewport);
    offset = bounded(offset, 0, limit);
    // Scrolls by the least amount to show the target row: with pitch 20, row height 18, top 0,
    // viewport 100 and offset 0, row 10 has rowTop 200; 218 exceeds 100, so offset becomes 118 and
    // the row ends at the bottom edge.
    if (scroll->bringsTargetIn() && d.idOf) {
      for (std::size_t i = 0; i < e.count; ++i) {
        if (d.idOf(i) != *scroll->scrolledTo) continue;
        const double rowTop = top + static_cast<double>(i) * pitch;
        if (rowTop + e.rowHeight > offset + viewport) offset = rowTop + e.rowHeight - viewport;
        if (rowTop < offset) offset = rowTop;
        offset = bounded(offset, 0, limit);
        break;
      }
    }
  }
  // Two pitches either side; continuing the example, from is 118 - 40 = 78 and to is 118 + 100 +
  // 40 = 258, in the stack's own coordinates.
  const double margin = 2 * pitch;
  const double from = offset - top - margin;
  const double to = offset - top + viewport + margin;
  if (!(from <= to)) return {0, 0};  // a layout gone wrong (NaN) builds nothing rather than everything
  return e.rowsIn(from, to);
}

// Starting at from touches only elements appended by the modifier's own content, never earlier
// siblings already in items.
void annotate(Elements& items, std::size_t from, const std::function<void(Element&)>& f) {
  for (std::size_t i = from; i < items.size(); ++i) f(*items[i]);
}

// The outer element comes fresh from make, so the inner one becomes its only child.
std::unique_ptr<Element> wrap(std::unique_ptr<Element> outer, std::unique_ptr<Element> inner) {
  // Layout priority is a trait of the child as its stack sees it, whatever
  // wraps it afterwards.
  outer->layoutPriority = inner->layoutPriority;
  outer->children.push_back(std::move(inner));
  return outer;
}

void resolveModified(const ModifiedData& m, const Environment& env, const std::string& path, std::optional<Axis> axis,
                     ResolveContext& ctx, Elements& out) {
  // Everything appended after this size came from this modifier's content.
  const std::size_t first = out.size();
  std::visit(
      [&](const auto& mod) {
        using M = std::decay_t<decltype(mod)>;
        if constexpr (std::is_same_v<M, EnvironmentMod>) {
          Environment inner = env;
          mod.change(inner);
          // The change is made on a copy, so only this content sees it.
          resolveInto(m.content, inner, path, axis, ctx, out);
        } else if constexpr (std::is_same_v<M, IdMod>) {
          resolveInto(m.content, env, withIdentity(path, mod.identity), axis, ctx, out);
        } else if constexpr (std::is_same_v<M, PaddingMod>) {
          auto e = make<PaddingElement>(env, path);
          // Each inset is cleaned on its own, so a NaN top becomes 0 without disturbing the
          // others.
          e->insets = {length(mod.insets.top), length(mod.insets.leading), length(mod.insets.bottom),
                       length(mod.insets.trailing)};
          out.push_back(wrap(std::move(e), resolveOne(m.content, env, path + "/0", axis, ctx)));
        } else if constexpr (std::is_same_v<M, FrameMod>) {
          auto e = make<FrameElement>(env, path);
          e->limits = sanitized(mod.frame);
          out.push_back(wrap(std::move(e), resolveOne(m.content, env, path + "/0", axis, ctx)));
        } else if constexpr (std::is_same_v<M, FixedSizeMod>) {
          auto e = make<FixedSizeElement>(env, path);
          e->horizontal = mod.horizontal;
          e->vertical = mod.vertical;
          out.push_back(wrap(std::move(e), resolveOne(m.content, env, path + "/0", axis, ctx)));
        } else if constexpr (std::is_same_v<M, LayerMod>) {
          auto e = make<LayerElement>(env, path);
          e->alignment = mod.alignment;
          e->behind = mod.behind;
          auto content = resolveOne(m.content, env, path + "/0", axis, ctx);
          // The layer is resolved with no stack axis, so a spacer or divider in it gets none, and
          // under its own "/layer" path so its state stays apart from the content's.
          auto layer = resolveOne(mod.layer, env, path + "/layer", std::nullopt, ctx);
          // The layer element takes the content's priority, since the content is what its stack
          // sizes.
          e->layoutPriority = content->layoutPriority;
          // Children keep drawing order: a background layer comes before the content, an overlay
          // after it.
          if (mod.behind) {
            e->children.push_back(std::move(layer));
            e->children.push_back(std::move(content));
          } else {
            e->children.push_back(std::move(content));
            e->children.push_back(std::move(layer));
          }
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<M, SheetMod> || std::is_same_v<M, AlertMod>) {
          // The content stays in place; the modal goes to ctx.modals, not into out, so it is not
          // part of the tree at this point.
          resolveInto(m.content, env, path, axis, ctx, out);
          if (mod.isPresented) {
            auto modal = make<SemanticElement>(env, path + "/modal");
            modal->data = mod.binding;
            // A sheet or alert is no part of the scroll view it was declared in.
            const ScrollElement* outer = std::exchange(ctx.enclosingScroll, nullptr);
            if constexpr (std::is_same_v<M, SheetMod>) {
              modal->role = Role::sheet;
              modal->children.push_back(resolveOne(mod.content, env, path + "/modal/0", std::nullopt, ctx));
            } else {
              modal->role = Role::alert;
              modal->label = mod.alert.title;
              modal->children.push_back(
                  resolveOne(alertBody(mod.alert, mod.binding), env, path + "/modal/0", std::nullopt, ctx));
            }
            ctx.enclosingScroll = outer;
            // The flag is true only for alerts.
            ctx.modals.push_back({std::move(modal), std::is_same_v<M, AlertMod>});
          }
        } else if constexpr (std::is_same_v<M, ClipMod>) {
          resolveInto(m.content, env, path, axis, ctx, out);
          // Each element the content produced gets the shape; one already clipped is wrapped in a
          // PassElement at its path plus "/clip", and the new shape goes on the wrapper.
          for (std::size_t i = first; i < out.size(); ++i) {
            if (out[i]->clip) {
              // Clipped already: the outer shape clips what the inner one
              // left, so neither may replace the other.
              auto outer = make<PassElement>(env, out[i]->path + "/clip");
              out[i] = wrap(std::move(outer), std::move(out[i]));
            }
            out[i]->clip = mod.shape;
          }
        } else {
          resolveInto(m.content, env, path, axis, ctx, out);
          // Inner modifiers were applied when the content resolved, so here offsets and rotation
          // add, opacity multiplies (0.5 inside 0.5 gives 0.25), hidden ORs, focusable and hit
          // testing AND, handlers append, and the remaining fields are replaced, the outer
          // modifier winning. Non-finite offsets and rotations are ignored and a NaN priority
          // becomes 0.
          annotate(out, first, [&](Element& e) {
            if constexpr (std::is_same_v<M, PriorityMod>)
              e.layoutPriority = std::isnan(mod.priority) ? 0 : mod.priority;
            else if constexpr (std::is_same_v<M, OffsetMod>) {
              if (std::isfinite(mod.x) && std::isfinite(mod.y)) e.offset = {e.offset.x + mod.x, e.offset.y + mod.y};
            } else if constexpr (std::is_same_v<M, OpacityMod>)
              e.opacity *= std::isnan(mod.value) ? 1.0 : std::clamp(mod.value, 0.0, 1.0);
            else if constexpr (std::is_same_v<M, HiddenMod>)
              e.hidden = e.hidden || mod.hidden;
            else if constexpr (std::is_same_v<M, IdentifierMod>)
              e.identifier = mod.identifier;
            else if constexpr (std::is_same_v<M, HelpMod>)
              e.help = mod.text;
            else if constexpr (std::is_same_v<M, KeyboardShortcutMod>)
              e.keyboardShortcut = mod.shortcut;
            else if constexpr (std::is_same_v<M, FocusableMod>)
              e.focusable = e.focusable && mod.focusable;
            else if constexpr (std::is_same_v<M, ContextMenuMod>)
              e.contextMenu = mod.items;
            else if constexpr (std::is_same_v<M, LifecycleMod>) {
              if (mod.appear) e.onAppear.push_back(mod.appear);
              if (mod.disappear) e.onDisappear.push_back(mod.disappear);
            } else if constexpr (std::is_same_v<M, ChangeMod>)
              e.onChange.push_back(mod);
            else if constexpr (std::is_same_v<M, FocusedMod>)
              e.focusBinding = mod.isFocused;
            else if constexpr (std::is_same_v<M, HitTestingMod>)
              e.hitTesting = e.hitTesting && mod.enabled;
            else if constexpr (std::is_same_v<M, ContentShapeMod>)
              e.contentShape = true;
            else if constexpr (std::is_same_v<M, DragMod>)
              e.dragFiles = {mod.path};
            else if constexpr (std::is_same_v<M, RotationMod>) {
              if (std::isfinite(mod.degrees)) e.rotation += mod.degrees;
            } else if constexpr (std::is_same_v<M, AccessibilityMod>) {
              if (mod.label) e.accessibilityLabel = mod.label;
              if (mod.value) e.accessibilityValue = mod.value;
              if (mod.hidden) e.accessibilityHidden = *mod.hidden;
            }
          });
        }
      },
      m.modifier);
}

// Appends zero or more elements to out; an empty view adds none and a group flattens its children
// into out under index paths.
void resolveInto(const View& view, const Environment& env, const std::string& path, std::optional<Axis> axis,
                 ResolveContext& ctx, Elements& out) {
  const Payload& payload = view.node()->payload;
  std::visit(
      [&](const auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, EmptyData>) {
        } else if constexpr (std::is_same_v<D, GroupData>) {
          for (std::size_t i = 0; i < d.children.size(); ++i)
            resolveInto(d.children[i], env, path + "/" + std::to_string(i), axis, ctx, out);
        } else if constexpr (std::is_same_v<D, ModifiedData>) {
          resolveModified(d, env, path, axis, ctx, out);
        } else if constexpr (std::is_same_v<D, KeptData>) {
          // The owner stays on the stack only while its content resolves, so components first made
          // inside record it among their owners.
          ctx.owners.push_back(d.owner);
          resolveInto(d.content, env, path, axis, ctx, out);
          ctx.owners.pop_back();
        } else if constexpr (std::is_same_v<D, ComponentData>) {
          // The type name is part of the key, so a different component type at the same path gets
          // a new component instead of the old one's state. Its body resolves under the key as
          // path.
          const std::string key = path + ":" + d.type.name();
          auto component = ctx.components.obtain(key, d.make, ctx.owners);
          resolveInto(component->body(), env, key, axis, ctx, out);
        } else if constexpr (std::is_same_v<D, TextData>) {
          auto e = make<TextElement>(env, path, Role::text);
          e->text = d.text;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, SymbolData>) {
          auto e = make<SymbolElement>(env, path, Role::image);
          e->symbol = d.symbol;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, BitmapData>) {
          auto e = make<BitmapElement>(env, path, Role::image);
          e->data = d;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, StackData>) {
          auto e = make<StackElement>(env, path, Role::stack);
          e->axis = d.axis;
          e->horizontal = d.horizontal;
          e->vertical = d.vertical;
          // A NaN spacing falls back to defaultSpacing; a negative one becomes 0.
          e->spacing = length(d.spacing, defaultSpacing);
          for (std::size_t i = 0; i < d.children.size(); ++i)
            resolveInto(d.children[i], env, path + "/" + std::to_string(i), d.axis, ctx, e->children);
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, ZStackData>) {
          auto e = make<ZStackElement>(env, path, Role::stack);
          e->alignment = d.alignment;
          for (std::size_t i = 0; i < d.children.size(); ++i)
            resolveInto(d.children[i], env, path + "/" + std::to_string(i), std::nullopt, ctx, e->children);
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, GridData>) {
          auto e = make<GridElement>(env, path, Role::stack);
          e->alignment = d.alignment;
          e->horizontalSpacing = length(d.horizontalSpacing, defaultSpacing);
          e->verticalSpacing = length(d.verticalSpacing, defaultSpacing);
          e->flexible = d.flexible;
          for (std::size_t r = 0; r < d.rows.size(); ++r) {
            // Cells are flattened into one child list; a cell may yield no elements or several, so
            // rowLengths records what each row produced, e.g. cells giving 2, 1 and 0 elements
            // give a row length of 3.
            const std::size_t before = e->children.size();
            for (std::size_t c = 0; c < d.rows[r].cells.size(); ++c)
              resolveInto(d.rows[r].cells[c], env, path + "/" + std::to_string(r) + "." + std::to_string(c),
                          std::nullopt, ctx, e->children);
            e->rowLengths.push_back(e->children.size() - before);
          }
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, SpacerData>) {
          auto e = make<SpacerElement>(env, path, Role::spacer);
          e->minLength = length(d.minLength);
          // The axis comes from the enclosing stack and is none elsewhere.
          e->axis = axis;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, DividerData>) {
          auto e = make<DividerElement>(env, path, Role::divider);
          e->axis = axis;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, ShapeData>) {
          auto e = make<ShapeElement>(env, path, Role::shape);
          e->data = d;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, CanvasData>) {
          auto e = make<CanvasElement>(env, path, Role::canvas);
          e->draw = d.draw;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, ChartData>) {
          auto e = make<ChartElement>(env, path, Role::chart);
          e->data = d;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, ScrollData>) {
          auto e = make<ScrollElement>(env, path, Role::scrollView);
          e->axis = d.axis;
          e->showsIndicators = d.showsIndicators;
          e->scrolledTo = d.scrolledTo;
          e->trigger = d.scrollTrigger;
          // Recorded so rowsToBuild can tell whether a remembered viewport still fits the host.
          e->hostSize = ctx.hostSize;
          if (ctx.scrolls) {
            // The slot is created if missing and filled from the previous pass's memory for this
            // path, so the offset survives the rebuild; rowsMissing starts false.
            ScrollMemory& slot = (*ctx.scrolls)[path];
            if (ctx.previousScrolls)
              if (auto it = ctx.previousScrolls->find(path); it != ctx.previousScrolls->end()) slot = it->second;
            slot.rowsMissing = false;
            e->remembered = &slot;
          }
          // Content sees this scroll view as the enclosing one; the previous value is restored so
          // siblings do not.
          const ScrollElement* outer = std::exchange(ctx.enclosingScroll, e.get());
          e->children.push_back(resolveOne(d.content, env, path + "/0", d.axis, ctx));
          ctx.enclosingScroll = outer;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, LazyStackData>) {
          auto e = make<LazyStackElement>(env, path, Role::stack);
          e->count = d.count;
          // Endless rows would have no place to be at.
          e->rowHeight = std::isfinite(d.rowHeight) ? length(d.rowHeight) : 0;
          e->spacing = std::isfinite(d.spacing) ? length(d.spacing) : 0;
          // Computed before any row is built; firstBuilt lets child k stand for row firstBuilt +
          // k.
          const auto [first, end] = rowsToBuild(*e, d, path, ctx);
          e->firstBuilt = first;
          // While rows are built the visible height is at most one row, so a lazy stack nested in
          // a row builds only what a row can show; restored afterwards.
          const double visible = std::exchange(ctx.visibleHeight, std::min(ctx.visibleHeight, e->rowHeight));
          for (std::size_t i = first; i < end; ++i) {
            View row = d.row ? d.row(i) : EmptyView();
            // With an id the row's path ends in "#id" instead of its index, so its state follows
            // the item when rows move.
            if (d.idOf) row = row.id(d.idOf(i));
            e->children.push_back(resolveOne(row, env, path + "/" + std::to_string(i), Axis::vertical, ctx));
          }
          ctx.visibleHeight = visible;
          out.push_back(std::move(e));
        } else if constexpr (std::is_same_v<D, ButtonData>) {
          auto e = make<SemanticElement>(env, path, Role::button);
          // The default look when the environment sets no button style.
          static const BorderedButtonStyle bordered;
          const ButtonStyle& style = env.buttonStyle ? *env.buttonStyle : bordered;
          // A styled button's look comes from the style, told whether this path is pressed and
          // whether the environment is enabled; an unstyled one shows its label as given.
          const View body =
              d.styled ? style.makeBody({d.label, ctx.pressed.contains(path), env.isEnabled, d.role}) : d.label;
          e->children.push_back(resolveOne(body, env, path + "/0", std::nullopt, ctx));
          // The accessible label is the visible text of the resolved body.
          e->label = collectText(*e->children.front());
          e->data = d;
          out.push_back(std::move(e));
        } else {
          auto e = make<SemanticElement>(env, path);
          View body;
          if constexpr (std::is_same_v<D, ToggleData>) {
            e->role = Role::toggle;
            e->label = d.label;
            body = toggleBody(d, env);
          } else if constexpr (std::is_same_v<D, DisclosureData>) {
            e->role = Role::disclosureGroup;
            e->label = d.label;
            DisclosureData resolved = d;
            // An explicit binding wins; otherwise the group is open only if its path is in
            // ctx.expanded, and closed when there is no set.
            resolved.expanded = d.isExpanded ? d.isExpanded->get() : ctx.expanded && ctx.expanded->contains(path);
            e->children.push_back(resolveOne(disclosureBody(resolved), env, path + "/0", std::nullopt, ctx));
            e->data = std::move(resolved);
            out.push_back(std::move(e));
            // Returns early so data holds the copy with expanded filled in, not the caller's data.
            return;
          } else if constexpr (std::is_same_v<D, PickerData>) {
            e->role = Role::picker;
            e->label = d.label;
            body = pickerBody(d, env);
          } else if constexpr (std::is_same_v<D, SliderData>) {
            e->role = Role::slider;
            body = sliderBody(d, env);
          } else if constexpr (std::is_same_v<D, StepperData>) {
            e->role = Role::stepper;
            e->label = d.label;
            body = stepperBody(d, env);
          } else if constexpr (std::is_same_v<D, TextFieldData>) {
            e->role = d.multiline ? Role::textEditor : Role::textField;
            e->label = d.placeholder;
            body = textFieldBody(d, env);
          } else if constexpr (std::is_same_v<D, ProgressData>) {
            e->role = Role::progress;
            body = progressBody(d);
          }
          e->data = d;
          e->children.push_back(resolveOne(body, env, path + "/0", std::nullopt, ctx));
          out.push_back(std::move(e));
        }
      },
      payload);
}

}  // namespace

// Resolves the root with no stack axis, always giving a single element.
std::unique_ptr<Element> resolve(const View& view, const Environment& env, const std::string& path,
                                 ResolveContext& context) {
  return resolveOne(view, env, path, std::nullopt, context);
}

// Walks depth first, skipping hidden subtrees, and joins texts with one space, adding none next to
// empty text: "Save", "" and "All" give "Save All".
std::string collectText(const Element& element) {
  std::string result;
  // The lambda takes itself as a parameter so it can recurse.
  auto visit = [&result](const Element& e, auto&& self) -> void {
    if (e.hidden) return;
    if (auto* t = dynamic_cast<const TextElement*>(&e)) {
      if (!result.empty() && !t->text.empty()) result += ' ';
      result += t->text;
    }
    for (const auto& c : e.children) self(*c, self);
  };
  visit(element, visit);
  return result;
}

}  // namespace detail

// ---- The platform's button looks ------------------------------------------

View BorderedButtonStyle::makeBody(const ButtonStyleConfiguration& c) const {
  // A pressed button gets a 12% black layer over its face; a disabled one is drawn at half
  // opacity.
  const Shape face = RoundedRectangle(5);
  return c.label.lineLimit(1)
      .padding(EdgeInsets{3, 10, 3, 10})
      .frame({.minHeight = 22})
      .background(
          ZStack({face.fill(Color::control), c.isPressed ? View(face.fill(Color::black.opacity(0.12))) : EmptyView()}))
      .overlay(face.strokeBorder(Color::separator, 1))
      .opacity(c.isEnabled ? 1 : 0.5);
}

// Destructive buttons are red, others the accent colour; pressing drops opacity to 0.8 and
// disabling to 0.5.
View BorderedProminentButtonStyle::makeBody(const ButtonStyleConfiguration& c) const {
  return c.label.lineLimit(1)
      .foreground(Color::white)
      .padding(EdgeInsets{3, 10, 3, 10})
      .frame({.minHeight = 22})
      .background(RoundedRectangle(5).fill(c.role == ButtonRole::destructive ? Color::red : Color::accentColor))
      .opacity(c.isEnabled ? (c.isPressed ? 0.8 : 1) : 0.5);
}

View BorderlessButtonStyle::makeBody(const ButtonStyleConfiguration& c) const {
  // Text in the accent colour with no face; pressed 0.6 opacity, disabled 0.5.
  return c.label.foreground(Color::accentColor).opacity(c.isEnabled ? (c.isPressed ? 0.6 : 1) : 0.5);
}

View PlainButtonStyle::makeBody(const ButtonStyleConfiguration& c) const {
  // The label as given, only faded when pressed or disabled.
  return c.label.opacity(c.isEnabled ? (c.isPressed ? 0.6 : 1) : 0.5);
}

}  // namespace platform::views
