/*
 * The structs below are the payloads a View can carry: one per kind of leaf or container, and one
 * per modifier. ModifiedData pairs some content with a single Modifier, so a chain of modifiers is
 * a chain of nested nodes, each wrapping the View before it. Payload is a variant over every node
 * kind, and ViewNode holds exactly one. makeView moves a payload into a shared const ViewNode, so
 * every copy of the resulting View points at the same unchanging node.
 */
#pragma once
// The immutable nodes behind View values. Only the view layer's own sources
// include this.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "Platform/Views/Bitmap.h"
#include "Platform/Views/Chart.h"
#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/TextView.h"
#include "Platform/Views/View.h"

namespace platform::views::detail {

struct EmptyData {};
struct TextData {
  std::string text;
};
struct SymbolData {
  SymbolName symbol;
};
struct BitmapData {
  // The bitmap is held through a shared pointer to const, so nodes that show the same image share
  // its pixels instead of each owning a copy.
  std::shared_ptr<const Bitmap> bitmap;
  bool resizable = false;
};
// `axis` picks the direction the children run; `horizontal` and `vertical` give their alignment;
// `spacing` is the gap between neighbouring children.
struct StackData {
  Axis axis;
  HAlign horizontal;
  VAlign vertical;
  double spacing;
  std::vector<View> children;
};
struct ZStackData {
  Alignment alignment;
  std::vector<View> children;
};
struct GroupData {
  std::vector<View> children;
};
struct SpacerData {
  std::optional<double> minLength;
};
struct DividerData {};
struct ShapeData {
  // There is one mode for each Shape drawing method: fill, stroke (a line centred on the outline)
  // and strokeBorder (a line inside the outline).
  enum class Mode : std::uint8_t { fill, stroke, strokeBorder };
  Shape shape;
  Mode mode = Mode::fill;
  std::optional<Fill> fill;  // none: the foreground colour
  double lineWidth = 1;
};
struct GridData {
  // Equal columns sharing the offered width.
  struct Flexible {
    // The default of one column gives a single column that takes the whole offered width.
    std::size_t columns = 1;
    double minimumWidth = 0;
  };
  std::vector<GridRow> rows;
  Alignment alignment;
  double horizontalSpacing;
  double verticalSpacing;
  std::optional<Flexible> flexible;  // none: each column as wide as its widest cell
};
struct ScrollData {
  View content;
  Axis axis;
  bool showsIndicators;
  std::optional<std::string> scrolledTo;
  std::optional<std::string> scrollTrigger;  // none: scrolledTo itself
};
struct LazyStackData {
  // Rows are not stored. `count` says how many rows there are, each is `rowHeight` tall, and `row`
  // builds the View for a given index.
  std::size_t count;
  double rowHeight;
  double spacing;
  std::function<View(std::size_t)> row;
  std::function<std::string(std::size_t)> idOf;  // empty: rows identified by index
};
struct ButtonData {
  View label;
  std::function<void()> action;
  ButtonRole role;
  bool styled = true;  // false: a tap gesture, the label drawn as it is
  int count = 1;       // taps that trigger it
};
struct ToggleData {
  std::string label;
  Binding<bool> isOn;
};
struct DisclosureData {
  std::string label;
  std::optional<Binding<bool>> isExpanded;  // none: the host keeps it
  std::function<View()> content;
  bool expanded;  // as resolved for this tree
};
struct PickerData {
  std::string label;
  std::vector<std::string> options;
  // The selection is read and written through closures rather than a Binding; both sides use
  // indices into `options`.
  std::function<std::optional<std::size_t>()> selectedIndex;
  std::function<void(std::size_t)> choose;
};
struct SliderData {
  Binding<double> value;
  double minimum;
  double maximum;
  std::optional<double> step;
};
struct StepperData {
  std::string label;
  std::function<double()> get;
  std::function<void(double)> set;
  double minimum;
  double maximum;
  double step;
};
struct TextFieldData {
  std::string placeholder;
  Binding<std::string> text;
  std::function<void()> onSubmit;
  bool multiline = false;
  // The caller's own editing core; none: the host keeps one over `text`.
  std::shared_ptr<TextView> editor;
};
struct ProgressData {
  std::optional<double> fraction;
};
struct CanvasData {
  std::function<void(GraphicsContext&, Size)> draw;
};
struct ChartData {
  std::vector<ChartMark> marks;
  ChartAxis xAxis;
  ChartAxis yAxis;
};
struct ComponentData {
  // `type` records the std::type_index apart from `make`, so the component's type is known without
  // calling the factory.
  std::type_index type;
  std::function<std::shared_ptr<Component>()> make;
};

struct PaddingMod {
  EdgeInsets insets;
};
struct FrameMod {
  Frame frame;
};
struct FixedSizeMod {
  bool horizontal, vertical;
};
struct PriorityMod {
  double priority;
};
struct OffsetMod {
  double x, y;
};
struct LayerMod {
  View layer;
  Alignment alignment;
  bool behind;
};
struct OpacityMod {
  double value;
};
struct ClipMod {
  Shape shape;
};
struct HiddenMod {
  bool hidden;
};
struct EnvironmentMod {
  std::function<void(Environment&)> change;
};
struct IdMod {
  std::string identity;
};
struct IdentifierMod {
  std::string identifier;
};
struct HelpMod {
  std::string text;
};
struct KeyboardShortcutMod {
  KeyboardShortcut shortcut;
};
struct FocusableMod {
  bool focusable;
};
struct SheetMod {
  bool isPresented;
  // `isPresented` is the value as given; `binding`, when present, is a Binding<bool> kept
  // alongside it.
  std::optional<Binding<bool>> binding;
  View content;
};
struct AlertMod {
  bool isPresented;
  std::optional<Binding<bool>> binding;
  Alert alert;
};
struct ContextMenuMod {
  std::vector<View> items;
};
struct LifecycleMod {
  std::function<void()> appear;
  std::function<void()> disappear;
};
struct FocusedMod {
  Binding<bool> isFocused;
};
struct HitTestingMod {
  bool enabled;
};
struct ContentShapeMod {};
struct DragMod {
  std::string path;
};
struct RotationMod {
  double degrees;
};
struct AccessibilityMod {
  std::optional<std::string> label;
  std::optional<std::string> value;
  std::optional<bool> hidden;
};
struct ChangeMod {
  // The watched value is erased to const void, so one struct serves any value type. `equal` is a
  // plain function pointer that compares two such erased values.
  std::shared_ptr<const void> value;
  bool (*equal)(const void*, const void*);
  std::function<void()> action;
};

using Modifier = std::variant<PaddingMod, FrameMod, FixedSizeMod, PriorityMod, OffsetMod, LayerMod, OpacityMod, ClipMod,
                              HiddenMod, EnvironmentMod, IdMod, IdentifierMod, HelpMod, KeyboardShortcutMod,
                              FocusableMod, SheetMod, AlertMod, ContextMenuMod, LifecycleMod, FocusedMod, HitTestingMod,
                              ContentShapeMod, DragMod, RotationMod, AccessibilityMod, ChangeMod>;

// A view with something its tree is drawn over and nothing else keeps:
// the owner is declared first, so it goes after the content.
struct KeptData {
  std::shared_ptr<const void> owner;
  View content;
};

// Each node holds exactly one modifier. Applying several modifiers nests several ModifiedData
// nodes.
struct ModifiedData {
  View content;
  Modifier modifier;
};

using Payload = std::variant<EmptyData, TextData, SymbolData, BitmapData, StackData, ZStackData, GroupData, SpacerData,
                             DividerData, ShapeData, GridData, ScrollData, LazyStackData, ButtonData, ToggleData,
                             DisclosureData, PickerData, SliderData, StepperData, TextFieldData, ProgressData,
                             CanvasData, ChartData, ComponentData, ModifiedData, KeptData>;

// Wrapping the variant in a struct lets View refer to a single node type however many payload
// kinds there are.
struct ViewNode {
  Payload payload;
};

// The animation of the withAnimation() transaction running now, if any.
std::optional<Animation> currentAnimation();

// T must convert to one of the Payload alternatives. The payload is moved into the variant, and
// the node is created const and shared.
template <class T>
View makeView(T payload) {
  return View(std::make_shared<const ViewNode>(ViewNode{Payload(std::move(payload))}));
}

}  // namespace platform::views::detail
