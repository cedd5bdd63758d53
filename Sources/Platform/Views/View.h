#pragma once
// Declarative views: a view is an immutable value tree, built by a function of
// the model and rebuilt when the model changes. Building blocks are free
// functions (Text, VStack, Toggle...), modifiers are members returning a new
// view, so a pane reads top to bottom as it looks.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "Platform/Views/Binding.h"
#include "Platform/Views/Color.h"
#include "Platform/Views/Environment.h"
#include "Platform/Views/Font.h"
#include "Platform/Views/Geometry.h"
#include "Platform/Views/Shape.h"
#include "Platform/Views/Symbols.h"

namespace platform::views {

namespace detail {
struct ViewNode;
}
struct Bitmap;
class Component;
class ButtonStyle;
class GraphicsContext;
class TextView;

enum class ButtonRole : std::uint8_t { none, cancel, destructive };

// The keys that press a button of the front window or sheet without a
// click: Return for its default action, Escape for its cancel action.
enum class KeyboardShortcut : std::uint8_t { defaultAction, cancelAction };

// A frame: fixed width/height, or min/ideal/max bounds per axis (not both on
// one axis), and where the content sits inside.
struct Frame {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> minWidth;
  std::optional<double> idealWidth;
  std::optional<double> maxWidth;
  std::optional<double> minHeight;
  std::optional<double> idealHeight;
  std::optional<double> maxHeight;
  Alignment alignment = Alignment::center;
};

struct AlertButton {
  std::string title;
  std::function<void()> action;
  ButtonRole role = ButtonRole::none;
};

struct Alert {
  std::string title;
  std::string message;
  std::vector<AlertButton> buttons;  // none: a single "OK"
};

// How a change is animated: the curve and its length in seconds.
struct Animation {
  enum class Curve : std::uint8_t { linear, easeInOut };
  Curve curve = Curve::easeInOut;
  double duration = 0.35;

  static Animation easeInOut(double seconds) { return {Curve::easeInOut, seconds}; }
  static Animation linear(double seconds) { return {Curve::linear, seconds}; }
  bool operator==(const Animation&) const = default;
};

// Runs `change` as one animated transaction: a host that is asked to
// rebuild by it notes the animation (ViewHost::lastAnimation). Hosts lay
// out and draw where the animation ends, at once.
void withAnimation(Animation animation, const std::function<void()>& change);

class View {
 public:
  View();             // an empty view: takes no room, draws nothing
  View(Color color);  // NOLINT: a colour used as a view fills its frame
  explicit View(std::shared_ptr<const detail::ViewNode> node) : node_(std::move(node)) {}

  // Layout.
  View padding(double length = 16) const;
  View padding(Edges edges, double length = 16) const;
  View padding(EdgeInsets insets) const;
  View frame(double width, double height, Alignment alignment = Alignment::center) const;
  View frame(const Frame& frame) const;
  View fixedSize(bool horizontal = true, bool vertical = true) const;
  View layoutPriority(double priority) const;
  View offset(double x, double y) const;

  // Layers and drawing.
  View background(View layer, Alignment alignment = Alignment::center) const;
  View background(Color color) const;
  View overlay(View layer, Alignment alignment = Alignment::center) const;
  View opacity(double value) const;
  View clipShape(Shape shape) const;
  View cornerRadius(double radius) const;
  View hidden(bool isHidden = true) const;

  // Environment.
  View foreground(Color color) const;
  View font(Font font) const;
  View fontWeight(FontWeight weight) const;
  View bold() const;
  View monospaced() const;
  View monospacedDigit() const;
  View lineLimit(std::optional<int> lines) const;
  View multilineTextAlignment(TextAlignment alignment) const;
  View truncationMode(TruncationMode mode) const;
  View disabled(bool isDisabled) const;
  View tint(Color accent) const;
  View colorScheme(ColorScheme scheme) const;
  View toggleStyle(ToggleStyle style) const;
  View pickerStyle(PickerStyle style) const;
  View textFieldStyle(TextFieldStyle style) const;
  template <std::derived_from<ButtonStyle> S>
  View buttonStyle(S style) const {
    return withButtonStyle(std::make_shared<const S>(std::move(style)));
  }
  View labelsHidden() const;
  // Texts inside can be selected (and copied) by the user.
  View textSelection(bool enabled) const;
  View environment(std::function<void(Environment&)> change) const;

  // Identity, accessibility and help.
  View id(std::string identity) const;
  template <std::integral I>
  View id(I identity) const {
    return id(std::to_string(identity));
  }
  View accessibilityIdentifier(std::string identifier) const;
  View help(std::string text) const;

  // Keyboard. A button answers the key of its shortcut while its window or
  // sheet is in front; a view that is not focusable never takes the
  // keyboard focus (and so never shows a focus ring).
  View keyboardShortcut(KeyboardShortcut shortcut) const;
  View focusable(bool isFocusable) const;

  // Presentation.
  View sheet(bool isPresented, View content) const;
  View sheet(Binding<bool> isPresented, View content) const;
  View alert(bool isPresented, Alert alert) const;
  View alert(Binding<bool> isPresented, Alert alert) const;
  View contextMenu(std::vector<View> items) const;

  // Lifecycle: run by the host after the rebuild in which the view first
  // shows up at its place, and after the one in which it is gone. Offscreen
  // renders run neither.
  View onAppear(std::function<void()> action) const;
  View onDisappear(std::function<void()> action) const;
  // Makes the view tappable without giving it a button's look; `count` 2
  // asks for a double click.
  View onTapGesture(std::function<void()> action) const { return onTapGesture(1, std::move(action)); }
  View onTapGesture(int count, std::function<void()> action) const;

  // On a bitmap Image: stretched to the frame it is offered instead of its
  // own size.
  View resizable() const;

  // On a ScrollView: scrolled by the least amount that shows the view with
  // identity `id` (its `.id()`) when `id` takes a new value, or once that
  // view is there when it was not yet (a row still to come); at its start
  // when first shown without one. Otherwise it stays where it was left, so
  // the wheel's scrolling holds until the target changes. With `trigger`,
  // a new value of `trigger` instead brings `id` in: a list that follows its
  // selection, not the rows that move under a selection that stayed.
  View scrolledTo(std::optional<std::string> id) const;
  View scrolledTo(std::optional<std::string> id, std::string trigger) const;

  // Focus. On a text field or editor, or a view holding one: while
  // `isFocused` reads true the control takes the keyboard focus (after the
  // rebuild that saw it), and false takes the focus away. The host writes it
  // too: false when the focus goes elsewhere, true when the user clicks into
  // the control.
  View focused(Binding<bool> isFocused) const;
  // The focused control inside draws no focus ring; unlike focusable(false)
  // it still takes the focus.
  View focusEffectDisabled(bool disabled = true) const;

  // Clicks. A view that does not allow hit testing lets clicks through to
  // what lies under it; a content shape makes the whole frame take clicks,
  // its empty parts included, where otherwise only what is drawn does.
  View allowsHitTesting(bool enabled) const;
  View contentShape() const;

  // Dragged, the view offers the file at `path` (absolute) as a file URL.
  View draggableFile(std::string path) const;

  // Turned about its centre, clockwise, when drawn; layout is unchanged.
  View rotationEffect(double degrees) const;

  // What assistive technologies read: a label in place of the texts inside,
  // a value (a state such as "expanded"), or nothing at all.
  View accessibilityLabel(std::string label) const;
  View accessibilityValue(std::string value) const;
  View accessibilityHidden(bool hidden = true) const;

  // Runs `action` after a rebuild in which `value` differs from what it was
  // at the rebuild before (not when the view first shows up).
  template <std::equality_comparable T>
  View onChange(const T& value, std::function<void()> action) const {
    return onChangeOf(
        std::make_shared<const T>(value),
        [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); },
        std::move(action));
  }

  // The same view, keeping `owner` alive for as long as the tree lives,
  // and with it whatever a host or a prepared scene made from the tree (a
  // component made from it keeps the owner as long as the component lives,
  // over later trees too): for what the tree is drawn over that nothing
  // else keeps (a preview's models and the machine they run on). The owner
  // goes after everything else the tree holds, with the last holder of the
  // tree and on its thread: a tree over main-thread objects is let go on
  // the main thread. Changes nothing of the layout, the drawing or the
  // places components are kept at.
  View keeping(std::shared_ptr<const void> owner) const;

  // Applies a reusable modifier: any type with `View body(View content) const`.
  template <class M>
  requires requires(const M& m, View v) {
    { m.body(v) } -> std::convertible_to<View>;
  }
  View modifier(const M& m) const { return m.body(*this); }

  const std::shared_ptr<const detail::ViewNode>& node() const { return node_; }

 private:
  View withButtonStyle(std::shared_ptr<const ButtonStyle> style) const;
  View onChangeOf(std::shared_ptr<const void> value, bool (*equal)(const void*, const void*),
                  std::function<void()> action) const;
  std::shared_ptr<const detail::ViewNode> node_;
};

// What a button style builds its body from.
struct ButtonStyleConfiguration {
  View label;
  bool isPressed = false;
  bool isEnabled = true;  // from the environment, so a disabled button dims itself
  ButtonRole role = ButtonRole::none;
};

class ButtonStyle {
 public:
  virtual ~ButtonStyle() = default;
  virtual View makeBody(const ButtonStyleConfiguration& configuration) const = 0;
};

// The platform's own button looks.
struct BorderedButtonStyle final : ButtonStyle {
  View makeBody(const ButtonStyleConfiguration& configuration) const override;
};
struct BorderedProminentButtonStyle final : ButtonStyle {
  View makeBody(const ButtonStyleConfiguration& configuration) const override;
};
struct BorderlessButtonStyle final : ButtonStyle {
  View makeBody(const ButtonStyleConfiguration& configuration) const override;
};
struct PlainButtonStyle final : ButtonStyle {
  View makeBody(const ButtonStyleConfiguration& configuration) const override;
};

// ---- Building blocks ------------------------------------------------------

inline constexpr double defaultSpacing = 8;

View EmptyView();
View Text(std::string text);
View Image(SymbolName symbol);
View Image(std::shared_ptr<const Bitmap> bitmap);
// A symbol beside its title, read by assistive technologies as its title
// alone, as the platform's labels are.
View Label(std::string title, SymbolName symbol);
View Spacer(std::optional<double> minLength = std::nullopt);
View Divider();

View VStack(HAlign alignment, double spacing, std::vector<View> children);
View VStack(HAlign alignment, std::vector<View> children);
View VStack(std::vector<View> children);
View HStack(VAlign alignment, double spacing, std::vector<View> children);
View HStack(VAlign alignment, std::vector<View> children);
View HStack(std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);
View ZStack(std::vector<View> children);
// Children spliced into the enclosing stack (conditional rows, ForEach).
View Group(std::vector<View> children);

// One row per item; `idOf` gives each row its identity, so a component in a
// row keeps its state when rows move.
template <class Range, class IdOf, class RowOf>
View ForEach(const Range& items, IdOf idOf, RowOf rowOf) {
  std::vector<View> rows;
  for (const auto& item : items) {
    auto identity = idOf(item);
    if constexpr (std::is_integral_v<decltype(identity)>)
      rows.push_back(View(rowOf(item)).id(std::to_string(identity)));
    else
      rows.push_back(View(rowOf(item)).id(std::string(identity)));
  }
  return Group(std::move(rows));
}
// Rows identified by their position.
template <class Range, class RowOf>
View ForEach(const Range& items, RowOf rowOf) {
  std::vector<View> rows;
  for (const auto& item : items) rows.push_back(View(rowOf(item)));
  return Group(std::move(rows));
}

struct GridRow {
  std::vector<View> cells;
  GridRow(std::vector<View> c) : cells(std::move(c)) {}  // NOLINT: rows are written as braced lists
};
// Columns as wide as their widest cell; cells aligned by `alignment`.
View Grid(std::vector<GridRow> rows, Alignment alignment = Alignment::leading,
          double horizontalSpacing = defaultSpacing, double verticalSpacing = defaultSpacing);
// `columns` columns of equal width that share the room offered (never
// narrower than `minimumColumnWidth`; offered no width, as wide as the widest
// cell); cells fill them row after row, each offered its column's width.
View FlexibleGrid(std::size_t columns, double minimumColumnWidth, std::vector<View> cells,
                  Alignment alignment = Alignment::leading, double horizontalSpacing = defaultSpacing,
                  double verticalSpacing = defaultSpacing);

View ScrollView(View content, Axis axis = Axis::vertical, bool showsIndicators = true);
// `count` rows of one height for a vertical ScrollView, as its content or
// part of it: each row is offered the stack's width and exactly `rowHeight`,
// and sits where its index puts it, `spacing` below the one before, so the
// stack is exactly as tall as its rows and their spacing. A rebuild builds
// only the rows the scroll view shows from where it was left, and a few
// around them: a list of thousands costs what a screenful does. `idOf` gives
// each row its identity, as ForEach does; with it the scroll view's
// scrolledTo(id) reaches a row that is not built yet. Outside a vertical
// scroll view it builds the rows that fit the window's height.
View LazyVStack(std::size_t count, double rowHeight, double spacing, std::function<View(std::size_t)> row,
                std::function<std::string(std::size_t)> idOf = {});

View Button(std::string title, std::function<void()> action, ButtonRole role = ButtonRole::none);
View Button(View label, std::function<void()> action, ButtonRole role = ButtonRole::none);
View Toggle(std::string label, Binding<bool> isOn);
// A titled row that shows or hides `content` below it. Without a binding it
// starts collapsed and the host keeps whether it is expanded while it stays
// at its place. Content given as a function is built only while expanded
// (a long report that is costly to make).
View DisclosureGroup(std::string label, View content);
View DisclosureGroup(std::string label, std::function<View()> content);
View DisclosureGroup(std::string label, Binding<bool> isExpanded, View content);

namespace detail {
View makePicker(std::string label, std::vector<std::string> optionLabels,
                std::function<std::optional<std::size_t>()> selectedIndex, std::function<void(std::size_t)> choose);
View makeStepper(std::string label, std::function<double()> get, std::function<void(double)> set, double minimum,
                 double maximum, double step);
View makeComponent(std::type_index type, std::function<std::shared_ptr<Component>()> make);
}  // namespace detail

template <class T>
struct PickerOption {
  T tag;
  std::string label;
};

// Pop-up menu by default; `.pickerStyle()` chooses segmented or radio.
template <class T>
View Picker(std::string label, Binding<T> selection, std::vector<PickerOption<std::type_identity_t<T>>> options) {
  std::vector<std::string> labels;
  std::vector<T> tags;
  for (auto& o : options) {
    labels.push_back(std::move(o.label));
    tags.push_back(std::move(o.tag));
  }
  auto sharedTags = std::make_shared<const std::vector<T>>(std::move(tags));
  return detail::makePicker(
      std::move(label), std::move(labels),
      [sharedTags, selection]() -> std::optional<std::size_t> {
        const T current = selection.get();
        for (std::size_t i = 0; i < sharedTags->size(); ++i)
          if ((*sharedTags)[i] == current) return i;
        return std::nullopt;
      },
      [sharedTags, selection](std::size_t i) { selection.set((*sharedTags)[i]); });
}

View Slider(Binding<double> value, double minimum, double maximum, std::optional<double> step = std::nullopt);

template <class T>
requires std::is_arithmetic_v<T> View Stepper(std::string label, Binding<T> value, T minimum, T maximum, T step = 1) {
  return detail::makeStepper(
      std::move(label), [value] { return static_cast<double>(value.get()); },
      [value](double v) { value.set(static_cast<T>(v)); }, static_cast<double>(minimum), static_cast<double>(maximum),
      static_cast<double>(step));
}

View TextField(std::string placeholder, Binding<std::string> text, std::function<void()> onSubmit = {});
View TextEditor(Binding<std::string> text);
// An editor over a text view its caller keeps (TextView.h): its text,
// selection, composition and history are the text view's, whatever the
// rebuilds.
View TextEditor(std::shared_ptr<TextView> editor);
// Indeterminate (a spinner).
View ProgressView();
// A bar filled to `fraction` (0...1).
View ProgressView(double fraction);

View Canvas(std::function<void(GraphicsContext&, Size)> draw);

// A component in the tree, created at its first appearance from `args` and
// kept, with its state, while a component of the same type stays at the same
// place (or explicit id). Constructor arguments count only at creation: pass
// controllers and models, not snapshots of them.
template <class T, class... Args>
View component(Args... args) {
  return detail::makeComponent(
      typeid(T), [... a = std::move(args)]() -> std::shared_ptr<Component> { return std::make_shared<T>(a...); });
}

}  // namespace platform::views
