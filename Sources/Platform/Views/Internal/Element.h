#pragma once
// The laid-out tree: what a View becomes once its components ran and its
// environment is known. Each element answers a size for a proposal, takes the
// frame its parent gives it and draws itself.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Views/Environment.h"
#include "Platform/Views/Internal/ViewNode.h"
#include "Platform/Views/Role.h"

// Cairo's own name for its context, declared here so that <cairo.h> stays out of this header.
typedef struct _cairo cairo_t;  // NOLINT(bugprone-reserved-identifier): the name is Cairo's, not ours

namespace platform::views::detail {

struct Painter {
  cairo_t* cr = nullptr;
  int unknownGlyphs = 0;
};

class Element {
 public:
  virtual ~Element() = default;

  Size measure(ProposedSize proposal);
  // `proposal` is the one whose answer gave this frame; a container lays its
  // children out again under it, so placing agrees with measuring.
  void place(Rect frame, ProposedSize proposal);
  void render(Painter& painter) const;

  Role role = Role::none;
  Environment env;
  std::string path;
  std::string identifier;
  std::string help;
  std::optional<KeyboardShortcut> keyboardShortcut;
  bool focusable = true;
  double layoutPriority = 0;
  bool hidden = false;
  double opacity = 1;
  std::optional<Shape> clip;
  Point offset;
  std::vector<View> contextMenu;
  std::vector<std::function<void()>> onAppear;
  std::vector<std::function<void()>> onDisappear;
  std::vector<ChangeMod> onChange;
  std::optional<Binding<bool>> focusBinding;
  bool hitTesting = true;
  bool contentShape = false;
  std::vector<std::string> dragFiles;
  double rotation = 0;  // degrees, clockwise
  std::optional<std::string> accessibilityLabel;
  std::optional<std::string> accessibilityValue;
  bool accessibilityHidden = false;
  Rect frame;
  std::vector<std::unique_ptr<Element>> children;

 protected:
  virtual Size sizeThatFits(ProposedSize proposal) = 0;
  // Default: every child gets the whole frame.
  virtual void placeChildren(Rect frame, ProposedSize proposal);
  virtual void drawSelf(Painter&) const {}
  virtual void drawChildren(Painter& painter) const;

  struct Measured {
    ProposedSize proposal;
    Size size;
  };
  std::vector<Measured> cache_;
  ProposedSize placedProposal_;
};

// A single child with the child's size.
class PassElement : public Element {
 protected:
  Size sizeThatFits(ProposedSize p) override;
};

class EmptyElement final : public Element {
 protected:
  Size sizeThatFits(ProposedSize) override { return {}; }
};

class TextElement final : public Element {
 public:
  std::string text;

  // What drawing shows, laid out as measured for its frame: the lines'
  // size, where the glyphs' ink lies from the frame's origin, whether the
  // lines end in an ellipsis, and where drawing cuts them off. Lines that
  // fit the frame along an axis are drawn whole along it, ink that reaches
  // past them (the hook of a J, an italic's overhang) included; lines that
  // do not are cut at the frame.
  struct Drawn {
    Size lines;
    Rect ink;
    bool ellipsized = false;
    bool fitsWidth = true;
    bool fitsHeight = true;
    Rect clip;  // in the host's coordinates
  };
  Drawn drawn() const;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void drawSelf(Painter& painter) const override;
};

class SymbolElement final : public Element {
 public:
  SymbolName symbol;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void drawSelf(Painter& painter) const override;
};

class BitmapElement final : public Element {
 public:
  BitmapData data;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void drawSelf(Painter& painter) const override;
};

class ShapeElement final : public Element {
 public:
  ShapeData data;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void drawSelf(Painter& painter) const override;
};

class CanvasElement final : public Element {
 public:
  std::function<void(GraphicsContext&, Size)> draw;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void drawSelf(Painter& painter) const override;
};

class ChartElement final : public Element {
 public:
  ChartData data;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void drawSelf(Painter& painter) const override;
};

class SpacerElement final : public Element {
 public:
  std::optional<double> minLength;
  std::optional<Axis> axis;  // the enclosing stack's

 protected:
  Size sizeThatFits(ProposedSize p) override;
};

class DividerElement final : public Element {
 public:
  std::optional<Axis> axis;  // the enclosing stack's

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void drawSelf(Painter& painter) const override;
};

class StackElement final : public Element {
 public:
  Axis axis = Axis::vertical;
  HAlign horizontal = HAlign::center;
  VAlign vertical = VAlign::center;
  double spacing = defaultSpacing;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;

 private:
  struct Share {
    ProposedSize proposal;
    Size size;
  };
  std::vector<Share> distribute(ProposedSize p);
};

class ZStackElement final : public Element {
 public:
  Alignment alignment;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;
};

class GridElement final : public Element {
 public:
  std::vector<std::size_t> rowLengths;  // children are the cells, row after row
  Alignment alignment;
  double horizontalSpacing = defaultSpacing;
  double verticalSpacing = defaultSpacing;
  std::optional<GridData::Flexible> flexible;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;

 private:
  // The columns' widths and the rows' heights under `p`, and what each cell
  // is offered.
  void columnsAndRows(ProposedSize p, std::vector<double>& widths, std::vector<double>& heights,
                      ProposedSize& cellProposal);
};

class PaddingElement final : public Element {
 public:
  EdgeInsets insets;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;
};

class FrameElement final : public Element {
 public:
  Frame limits;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;

 private:
  ProposedSize childProposal(ProposedSize p) const;
};

class FixedSizeElement final : public Element {
 public:
  bool horizontal = true;
  bool vertical = true;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;

 private:
  ProposedSize childProposal(ProposedSize p) const;
};

// children[main] is the content, the other child the layer sized to it.
class LayerElement final : public Element {
 public:
  Alignment alignment;
  bool behind = true;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;
  void drawChildren(Painter& painter) const override;
};

// What a host keeps of a scroll view from one rebuild to the next: where it
// was left, and what its last layout found, from which the lazy stacks in it
// pick the rows to build before anything is laid out again.
struct ScrollMemory {
  // Where a lazy stack sat in the scroll view's content.
  struct LazyStack {
    double top = 0;    // from the content's start
    double after = 0;  // content below it
  };
  double offset = 0;
  // What last asked for scrolledTo (the trigger, else the target itself),
  // and whether its target was not there to be shown yet.
  std::optional<std::string> scrollKey;
  bool targetWaiting = false;
  std::optional<double> viewport;               // its length along its axis
  Size hostSize;                                // the host's size at that layout
  std::map<std::string, LazyStack> lazyStacks;  // by place
  // The last layout showed rows of a lazy stack that were not built.
  bool rowsMissing = false;
};

// Rows of one height, of which only those in `built` were resolved: its
// children are the rows `built.first`, `built.first + 1`...
class LazyStackElement final : public Element {
 public:
  std::size_t count = 0;
  double rowHeight = 0;
  double spacing = 0;
  std::size_t firstBuilt = 0;

  double pitch() const { return rowHeight + spacing; }
  double height() const;
  // The rows, as [first, end), that meet [from, to) of the stack's height.
  std::pair<std::size_t, std::size_t> rowsIn(double from, double to) const;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;
};

class ScrollElement final : public Element {
 public:
  Axis axis = Axis::vertical;
  bool showsIndicators = true;
  std::optional<std::string> scrolledTo;
  std::optional<std::string> trigger;  // none: scrolledTo itself
  ScrollMemory* remembered = nullptr;  // kept by the host across rebuilds
  Size hostSize;
  Size contentSize;

  // Whether this layout brings scrolledTo into view: it is new since the
  // last layout, or it was not there to be shown then. Any other layout
  // leaves the view where it was (scrolled by the wheel, say).
  bool bringsTargetIn() const;

 protected:
  Size sizeThatFits(ProposedSize p) override;
  void placeChildren(Rect frame, ProposedSize proposal) override;
  void drawChildren(Painter& painter) const override;

 private:
  // The view inside that scrolledTo names, if any.
  const Element* scrollTarget() const;
  // What asks for scrolledTo now: its trigger, else the target itself.
  const std::optional<std::string>& scrollKey() const { return trigger ? trigger : scrolledTo; }
  // Notes where the lazy stacks inside sit, and whether the rows shown in
  // `room` were all built.
  void rememberLazyStacks(double room);
};

// A control or presentation around the body it was composed into: layout
// passes through, the host reads and drives its payload.
class SemanticElement final : public PassElement {
 public:
  using Data = std::variant<std::monostate, ButtonData, ToggleData, DisclosureData, PickerData, SliderData, StepperData,
                            TextFieldData, ProgressData, std::optional<Binding<bool>>>;
  Data data;
  std::string label;
  // A text control that holds the keyboard focus, as the host set it.
  bool focused = false;

 protected:
  void drawChildren(Painter& painter) const override;
};

// A sheet or alert over the tree.
struct Modal {
  std::unique_ptr<Element> root;
  bool isAlert = false;
};

}  // namespace platform::views::detail
