/*
 * Builds the immutable view tree. Each modifier wraps the receiver in a new ModifiedData node that
 * carries one modifier, and the environment modifiers all use EnvironmentMod, whose closure
 * changes the inherited Environment of the subtree. The building-block functions put their
 * arguments into a payload type and pass it to makeView; nothing here lays out or draws. A
 * thread-local pointer exposes the animation of the innermost running withAnimation call through
 * currentAnimation(). resizable and scrolledTo differ from the other modifiers: they rebuild the
 * receiver's own payload instead of wrapping it.
 */
#include "Platform/Views/View.h"

#include <algorithm>
#include <iterator>

#include "Platform/Views/Internal/ViewNode.h"
#include "Platform/Views/Role.h"

namespace platform::views {

using namespace detail;

namespace {
// The receiver is copied into the new node and left as it was, so one View can take different
// modifiers in different places.
View modified(const View& content, Modifier m) { return makeView(ModifiedData{content, std::move(m)}); }
View withEnvironment(const View& content, std::function<void(Environment&)> change) {
  return modified(content, EnvironmentMod{std::move(change)});
}
}  // namespace

namespace detail {
namespace {
// Points at the argument of the innermost withAnimation still running on this thread, and is null
// outside any such call.
thread_local const Animation* animationInEffect = nullptr;
}  // namespace
std::optional<Animation> currentAnimation() {
  // Returns a copy, so no caller keeps a pointer to an animation that lives only as long as its
  // withAnimation call.
  return animationInEffect ? std::optional<Animation>(*animationInEffect) : std::nullopt;
}
}  // namespace detail

void withAnimation(Animation animation, const std::function<void()>& change) {
  // Restore puts the previous pointer back when the function exits, including by exception, so
  // nested calls fall back to the outer animation and the pointer never outlives the local
  // `animation`.
  struct Restore {
    const Animation* saved;
    ~Restore() { detail::animationInEffect = saved; }
  } restore{detail::animationInEffect};
  detail::animationInEffect = &animation;
  if (change) change();
}

View::View() {
  // Empty views are everywhere (conditional rows); they share one node.
  static const auto empty = std::make_shared<const ViewNode>(ViewNode{EmptyData{}});
  // Static initialisation runs once, and the language makes it thread-safe.
  node_ = empty;
}

// A colour view is a Rectangle filled with that colour.
View::View(Color color) : View(Rectangle().fill(color)) {}

View View::padding(double length) const { return padding(Edges::all, length); }

// Only the edges named in the set get `length`, and the others keep EdgeInsets' defaults:
// Edges::top with 8 sets only the top to 8.
View View::padding(Edges edges, double length) const {
  EdgeInsets insets;
  if (contains(edges, Edges::top)) insets.top = length;
  if (contains(edges, Edges::leading)) insets.leading = length;
  if (contains(edges, Edges::bottom)) insets.bottom = length;
  if (contains(edges, Edges::trailing)) insets.trailing = length;
  return padding(insets);
}

View View::padding(EdgeInsets insets) const { return modified(*this, PaddingMod{insets}); }

// Only width, height and alignment are set; the other fields keep Frame's defaults.
View View::frame(double width, double height, Alignment alignment) const {
  Frame f;
  f.width = width;
  f.height = height;
  f.alignment = alignment;
  return frame(f);
}

View View::frame(const Frame& f) const { return modified(*this, FrameMod{f}); }
View View::fixedSize(bool horizontal, bool vertical) const {
  return modified(*this, FixedSizeMod{horizontal, vertical});
}
View View::layoutPriority(double priority) const { return modified(*this, PriorityMod{priority}); }
View View::offset(double x, double y) const { return modified(*this, OffsetMod{x, y}); }
// The final flag tells background (true) from overlay (false); in every other way the two store
// the same layer and alignment.
View View::background(View layer, Alignment alignment) const {
  return modified(*this, LayerMod{std::move(layer), alignment, true});
}
View View::background(Color color) const { return background(View(color)); }
View View::overlay(View layer, Alignment alignment) const {
  return modified(*this, LayerMod{std::move(layer), alignment, false});
}
View View::opacity(double value) const { return modified(*this, OpacityMod{value}); }
View View::clipShape(Shape shape) const { return modified(*this, ClipMod{shape}); }
View View::cornerRadius(double radius) const { return clipShape(RoundedRectangle(radius)); }
View View::hidden(bool isHidden) const { return modified(*this, HiddenMod{isHidden}); }

View View::foreground(Color color) const {
  return withEnvironment(*this, [color](Environment& e) { e.foreground = color; });
}
View View::font(Font f) const {
  // Any weight, design or monospaced digits already recorded in the environment are applied again
  // to the new font, so a font set inside bold() or monospaced() does not lose them.
  return withEnvironment(*this, [f](Environment& e) {
    e.font = f;
    if (e.fontWeight) e.font.weight = *e.fontWeight;
    if (e.fontDesign) e.font.design = *e.fontDesign;
    if (e.monospacedDigits) e.font.monospacedDigits = true;
  });
}
View View::fontWeight(FontWeight weight) const {
  // The weight is recorded on its own as well as applied to the current font, so that a later
  // font() inside can apply it again; monospaced and monospacedDigit below work the same way.
  return withEnvironment(*this, [weight](Environment& e) {
    e.fontWeight = weight;
    e.font.weight = weight;
  });
}
View View::bold() const { return fontWeight(FontWeight::bold); }
View View::monospaced() const {
  return withEnvironment(*this, [](Environment& e) {
    e.fontDesign = FontDesign::monospaced;
    e.font.design = FontDesign::monospaced;
  });
}
View View::monospacedDigit() const {
  return withEnvironment(*this, [](Environment& e) {
    e.monospacedDigits = true;
    e.font.monospacedDigits = true;
  });
}
View View::lineLimit(std::optional<int> lines) const {
  return withEnvironment(*this, [lines](Environment& e) { e.lineLimit = lines; });
}
View View::multilineTextAlignment(TextAlignment alignment) const {
  return withEnvironment(*this, [alignment](Environment& e) { e.multilineTextAlignment = alignment; });
}
View View::truncationMode(TruncationMode mode) const {
  return withEnvironment(*this, [mode](Environment& e) { e.truncationMode = mode; });
}
View View::disabled(bool isDisabled) const {
  // Disabling is sticky: an enabled view inside a disabled one stays disabled.
  return withEnvironment(*this, [isDisabled](Environment& e) { e.isEnabled = e.isEnabled && !isDisabled; });
}
View View::tint(Color accent) const {
  return withEnvironment(*this, [accent](Environment& e) { e.accentColor = accent; });
}
View View::colorScheme(ColorScheme scheme) const {
  return withEnvironment(*this, [scheme](Environment& e) { e.colorScheme = scheme; });
}
View View::toggleStyle(ToggleStyle style) const {
  return withEnvironment(*this, [style](Environment& e) { e.toggleStyle = style; });
}
View View::pickerStyle(PickerStyle style) const {
  return withEnvironment(*this, [style](Environment& e) { e.pickerStyle = style; });
}
View View::withButtonStyle(std::shared_ptr<const ButtonStyle> style) const {
  return withEnvironment(*this, [style = std::move(style)](Environment& e) { e.buttonStyle = style; });
}
View View::textFieldStyle(TextFieldStyle style) const {
  return withEnvironment(*this, [style](Environment& e) { e.textFieldStyle = style; });
}
View View::labelsHidden() const {
  return withEnvironment(*this, [](Environment& e) { e.labelsHidden = true; });
}
View View::textSelection(bool enabled) const {
  return withEnvironment(*this, [enabled](Environment& e) { e.textSelectable = enabled; });
}
// Takes any change to the environment and applies it like the named ones.
View View::environment(std::function<void(Environment&)> change) const {
  return withEnvironment(*this, std::move(change));
}

View View::id(std::string identity) const { return modified(*this, IdMod{std::move(identity)}); }
View View::accessibilityIdentifier(std::string identifier) const {
  return modified(*this, IdentifierMod{std::move(identifier)});
}
View View::help(std::string text) const { return modified(*this, HelpMod{std::move(text)}); }
View View::keyboardShortcut(KeyboardShortcut shortcut) const { return modified(*this, KeyboardShortcutMod{shortcut}); }
View View::focusable(bool isFocusable) const { return modified(*this, FocusableMod{isFocusable}); }

// The plain-bool form stores no binding (nullopt).
View View::sheet(bool isPresented, View content) const {
  return modified(*this, SheetMod{isPresented, std::nullopt, std::move(content)});
}
View View::sheet(Binding<bool> isPresented, View content) const {
  // The value is read into a local before isPresented is moved into the modifier, so the node
  // holds the state as it was at build time together with the binding; alert works the same way.
  const bool shown = isPresented.get();
  return modified(*this, SheetMod{shown, std::move(isPresented), std::move(content)});
}
View View::alert(bool isPresented, Alert a) const {
  return modified(*this, AlertMod{isPresented, std::nullopt, std::move(a)});
}
View View::alert(Binding<bool> isPresented, Alert a) const {
  const bool shown = isPresented.get();
  return modified(*this, AlertMod{shown, std::move(isPresented), std::move(a)});
}
View View::contextMenu(std::vector<View> items) const { return modified(*this, ContextMenuMod{std::move(items)}); }
// Uses a KeptData node instead of a modifier, and the node holds a shared_ptr to owner next to the
// view.
View View::keeping(std::shared_ptr<const void> owner) const { return makeView(KeptData{std::move(owner), *this}); }

// onAppear and onDisappear each fill one of LifecycleMod's two actions and leave the other empty.
View View::onAppear(std::function<void()> action) const { return modified(*this, LifecycleMod{std::move(action), {}}); }
View View::onDisappear(std::function<void()> action) const {
  return modified(*this, LifecycleMod{{}, std::move(action)});
}
View View::onTapGesture(int count, std::function<void()> action) const {
  // A tap gesture is a ButtonData with this view as label and no role; it differs from Button in
  // the false flag and the tap count, and any count below 1 is raised to 1.
  return makeView(ButtonData{*this, std::move(action), ButtonRole::none, false, std::max(1, count)});
}
View View::focused(Binding<bool> isFocused) const { return modified(*this, FocusedMod{std::move(isFocused)}); }
View View::focusEffectDisabled(bool disabled) const {
  // The environment flag is the opposite of the argument.
  return withEnvironment(*this, [disabled](Environment& e) { e.focusEffect = !disabled; });
}
View View::allowsHitTesting(bool enabled) const { return modified(*this, HitTestingMod{enabled}); }
View View::contentShape() const { return modified(*this, ContentShapeMod{}); }
View View::draggableFile(std::string path) const { return modified(*this, DragMod{std::move(path)}); }
View View::rotationEffect(double degrees) const { return modified(*this, RotationMod{degrees}); }
View View::accessibilityLabel(std::string label) const {
  // Each accessibility modifier sets one of the three optional fields and leaves the other two
  // nullopt.
  return modified(*this, AccessibilityMod{std::move(label), std::nullopt, std::nullopt});
}
View View::accessibilityValue(std::string value) const {
  return modified(*this, AccessibilityMod{std::nullopt, std::move(value), std::nullopt});
}
View View::accessibilityHidden(bool hidden) const {
  return modified(*this, AccessibilityMod{std::nullopt, std::nullopt, hidden});
}
View View::onChangeOf(std::shared_ptr<const void> value, bool (*equal)(const void*, const void*),
                      std::function<void()> action) const {
  // The watched value is type-erased; `equal` compares two such erased values, and the node keeps
  // the value, the comparison and the action together.
  return modified(*this, ChangeMod{std::move(value), equal, std::move(action)});
}
View View::resizable() const {
  // Only a bitmap image is rebuilt with its resizable flag set. Any other view, a modified bitmap
  // included, comes back unchanged and unwrapped.
  if (const auto* image = std::get_if<BitmapData>(&node()->payload)) return makeView(BitmapData{image->bitmap, true});
  return *this;
}
View View::scrolledTo(std::optional<std::string> id) const {
  // Rebuilds the scroll view's own payload, so it must be applied to the ScrollView before any
  // wrapping modifier. This overload clears scrollTrigger, and the next one sets it.
  if (const auto* scroll = std::get_if<ScrollData>(&node()->payload)) {
    ScrollData d = *scroll;
    d.scrolledTo = std::move(id);
    d.scrollTrigger.reset();
    return makeView(std::move(d));
  }
  return *this;
}
View View::scrolledTo(std::optional<std::string> id, std::string trigger) const {
  if (const auto* scroll = std::get_if<ScrollData>(&node()->payload)) {
    ScrollData d = *scroll;
    d.scrolledTo = std::move(id);
    d.scrollTrigger = std::move(trigger);
    return makeView(std::move(d));
  }
  return *this;
}

// ---- Building blocks ------------------------------------------------------

View EmptyView() { return View(); }
View Text(std::string text) { return makeView(TextData{std::move(text)}); }
View Image(SymbolName symbol) { return makeView(SymbolData{std::move(symbol)}); }
View Image(std::shared_ptr<const Bitmap> bitmap) { return makeView(BitmapData{std::move(bitmap), false}); }
View Label(std::string title, SymbolName symbol) {
  // The icon is marked accessibility-hidden, leaving the title as the label's accessible text.
  return HStack(VAlign::center, 5, {Image(std::move(symbol)).accessibilityHidden(), Text(std::move(title))});
}
View Spacer(std::optional<double> minLength) { return makeView(SpacerData{minLength}); }
View Divider() { return makeView(DividerData{}); }

View VStack(HAlign alignment, double spacing, std::vector<View> children) {
  // A vertical stack uses only its horizontal alignment, so the vertical one is filled with
  // center; HStack does the reverse.
  return makeView(StackData{Axis::vertical, alignment, VAlign::center, spacing, std::move(children)});
}
View VStack(HAlign alignment, std::vector<View> children) {
  return VStack(alignment, defaultSpacing, std::move(children));
}
View VStack(std::vector<View> children) { return VStack(HAlign::center, defaultSpacing, std::move(children)); }
View HStack(VAlign alignment, double spacing, std::vector<View> children) {
  return makeView(StackData{Axis::horizontal, HAlign::center, alignment, spacing, std::move(children)});
}
View HStack(VAlign alignment, std::vector<View> children) {
  return HStack(alignment, defaultSpacing, std::move(children));
}
View HStack(std::vector<View> children) { return HStack(VAlign::center, defaultSpacing, std::move(children)); }
View ZStack(Alignment alignment, std::vector<View> children) {
  return makeView(ZStackData{alignment, std::move(children)});
}
View ZStack(std::vector<View> children) { return ZStack(Alignment::center, std::move(children)); }
View Group(std::vector<View> children) { return makeView(GroupData{std::move(children)}); }

View Grid(std::vector<GridRow> rows, Alignment alignment, double horizontalSpacing, double verticalSpacing) {
  // A fixed grid carries no Flexible settings.
  return makeView(GridData{std::move(rows), alignment, horizontalSpacing, verticalSpacing, std::nullopt});
}

View FlexibleGrid(std::size_t columns, double minimumColumnWidth, std::vector<View> cells, Alignment alignment,
                  double horizontalSpacing, double verticalSpacing) {
  // A column count of 0 is raised to 1 so the loop always advances. Cells are moved into rows of
  // `columns`, and the last row takes the remainder: 7 cells in 3 columns give rows of 3, 3 and 1.
  // A negative minimum width becomes 0.
  columns = std::max<std::size_t>(columns, 1);
  std::vector<GridRow> rows;
  for (std::size_t i = 0; i < cells.size(); i += columns) {
    const auto first = cells.begin() + static_cast<std::ptrdiff_t>(i);
    const auto last = cells.begin() + static_cast<std::ptrdiff_t>(std::min(cells.size(), i + columns));
    rows.emplace_back(std::vector<View>(std::make_move_iterator(first), std::make_move_iterator(last)));
  }
  return makeView(GridData{std::move(rows), alignment, horizontalSpacing, verticalSpacing,
                           GridData::Flexible{columns, std::max(0.0, minimumColumnWidth)}});
}

View ScrollView(View content, Axis axis, bool showsIndicators) {
  // Starts with no scroll target and no trigger, which scrolledTo fills in.
  return makeView(ScrollData{std::move(content), axis, showsIndicators, std::nullopt, std::nullopt});
}

View LazyVStack(std::size_t count, double rowHeight, double spacing, std::function<View(std::size_t)> row,
                std::function<std::string(std::size_t)> idOf) {
  return makeView(LazyStackData{count, rowHeight, spacing, std::move(row), std::move(idOf)});
}

View Button(std::string title, std::function<void()> action, ButtonRole role) {
  return Button(Text(std::move(title)), std::move(action), role);
}
View Button(View label, std::function<void()> action, ButtonRole role) {
  return makeView(ButtonData{std::move(label), std::move(action), role, true, 1});
}
View Toggle(std::string label, Binding<bool> isOn) { return makeView(ToggleData{std::move(label), std::move(isOn)}); }
View DisclosureGroup(std::string label, View content) {
  // A fixed content view is wrapped in a closure that returns it, so every form stores its content
  // the same way; only the binding form has an expansion binding.
  return DisclosureGroup(std::move(label), [content = std::move(content)] { return content; });
}
View DisclosureGroup(std::string label, std::function<View()> content) {
  return makeView(DisclosureData{std::move(label), std::nullopt, std::move(content), false});
}
View DisclosureGroup(std::string label, Binding<bool> isExpanded, View content) {
  return makeView(DisclosureData{std::move(label), std::move(isExpanded),
                                 [content = std::move(content)] { return content; }, false});
}

View Slider(Binding<double> value, double minimum, double maximum, std::optional<double> step) {
  return makeView(SliderData{std::move(value), minimum, maximum, step});
}
View TextField(std::string placeholder, Binding<std::string> text, std::function<void()> onSubmit) {
  return makeView(TextFieldData{std::move(placeholder), std::move(text), std::move(onSubmit), false, nullptr});
}
View TextEditor(Binding<std::string> text) { return makeView(TextFieldData{{}, std::move(text), {}, true, nullptr}); }
View TextEditor(std::shared_ptr<TextView> editor) {
  // A null editor gets a new TextView. Reading captures the editor itself, while writing holds it
  // weakly and does nothing once it has expired. A write goes through setString, which drops the
  // composition and undo history and does not call onTextChange.
  if (!editor) editor = std::make_shared<TextView>();
  Binding<std::string> text([editor] { return editor->string(); },
                            [weak = std::weak_ptr<TextView>(editor)](std::string value) {
                              if (const auto e = weak.lock()) e->setString(std::move(value));
                            });
  return makeView(TextFieldData{{}, std::move(text), {}, true, std::move(editor)});
}
View ProgressView() { return makeView(ProgressData{std::nullopt}); }
View ProgressView(double fraction) { return makeView(ProgressData{fraction}); }
View Canvas(std::function<void(GraphicsContext&, Size)> draw) { return makeView(CanvasData{std::move(draw)}); }
View Chart(std::vector<ChartMark> marks, ChartAxis xAxis, ChartAxis yAxis) {
  return makeView(ChartData{std::move(marks), std::move(xAxis), std::move(yAxis)});
}

std::vector<ChartMark> ChartContents::marksOf(ChartMark::Kind kind) const {
  std::vector<ChartMark> found;
  // Copies of the marks of one kind, in their original order; the result is empty when none match.
  for (const ChartMark& mark : marks)
    if (mark.kind == kind) found.push_back(mark);
  return found;
}

namespace detail {
View makePicker(std::string label, std::vector<std::string> optionLabels,
                std::function<std::optional<std::size_t>()> selectedIndex, std::function<void(std::size_t)> choose) {
  return makeView(PickerData{std::move(label), std::move(optionLabels), std::move(selectedIndex), std::move(choose)});
}
View makeStepper(std::string label, std::function<double()> get, std::function<void(double)> set, double minimum,
                 double maximum, double step) {
  return makeView(StepperData{std::move(label), std::move(get), std::move(set), minimum, maximum, step});
}
View makeComponent(std::type_index type, std::function<std::shared_ptr<Component>()> make) {
  return makeView(ComponentData{type, std::move(make)});
}
}  // namespace detail

// ---- Shapes ---------------------------------------------------------------

LinearGradient::LinearGradient(std::vector<Color> colors, UnitPoint start, UnitPoint end)
    : startPoint(start), endPoint(end) {
  // Colours are spread evenly from 0 to 1 in order, so three colours get 0, 0.5 and 1. A single
  // colour sits at 0, which avoids dividing by zero, and no colours give no stops.
  const std::size_t n = colors.size();
  for (std::size_t i = 0; i < n; ++i)
    stops.push_back({colors[i], n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0});
}

Path Shape::path(Rect r) const {
  switch (kind) {
    case Kind::rectangle: return Path::rect(r);
    // Only roundedRectangle passes the continuous-corner flag. Capsule rounds with half the
    // shorter side.
    case Kind::roundedRectangle: return Path::roundedRect(r, cornerRadius, style == CornerStyle::continuous);
    case Kind::capsule: return Path::roundedRect(r, std::min(r.width, r.height) / 2);
    case Kind::circle: {
      // The circle fits the shorter side and is centred in r: a 100 by 60 rect gives a 60-wide
      // circle around (midX, midY).
      const double d = std::min(r.width, r.height);
      return Path::ellipse({r.midX() - d / 2, r.midY() - d / 2, d, d});
    }
    case Kind::ellipse: return Path::ellipse(r);
  }
  // Reached only by a kind outside the listed cases, which draws a plain rectangle.
  return Path::rect(r);
}

// fill, stroke and strokeBorder differ only in mode and line width, and fill passes 1.
View Shape::fill(Fill f) const { return makeView(ShapeData{*this, ShapeData::Mode::fill, std::move(f), 1}); }
View Shape::stroke(Fill f, double lineWidth) const {
  return makeView(ShapeData{*this, ShapeData::Mode::stroke, std::move(f), lineWidth});
}
View Shape::strokeBorder(Fill f, double lineWidth) const {
  return makeView(ShapeData{*this, ShapeData::Mode::strokeBorder, std::move(f), lineWidth});
}
// A shape used directly as a View fills with no explicit fill (nullopt).
Shape::operator View() const { return makeView(ShapeData{*this, ShapeData::Mode::fill, std::nullopt, 1}); }

const char* toRaw(Role role) {
  // Each role maps to text that matches its enumerator's name; a value outside the enum maps to
  // "none".
  switch (role) {
    case Role::none: return "none";
    case Role::text: return "text";
    case Role::image: return "image";
    case Role::button: return "button";
    case Role::toggle: return "toggle";
    case Role::picker: return "picker";
    case Role::slider: return "slider";
    case Role::stepper: return "stepper";
    case Role::textField: return "textField";
    case Role::textEditor: return "textEditor";
    case Role::progress: return "progress";
    case Role::scrollView: return "scrollView";
    case Role::stack: return "stack";
    case Role::spacer: return "spacer";
    case Role::divider: return "divider";
    case Role::shape: return "shape";
    case Role::canvas: return "canvas";
    case Role::chart: return "chart";
    case Role::sheet: return "sheet";
    case Role::alert: return "alert";
    case Role::disclosureGroup: return "disclosureGroup";
  }
  return "none";
}

}  // namespace platform::views
