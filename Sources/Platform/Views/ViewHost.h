#pragma once
// A headless host for a view tree: lays it out at a size, keeps components
// alive across rebuilds, lets tests find nodes and use controls as a user
// would, and renders what it shows. Used on the main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "Platform/Views/Chart.h"
#include "Platform/Views/Color.h"
#include "Platform/Views/Font.h"
#include "Platform/Views/Geometry.h"
#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/Role.h"
#include "Platform/Views/TextView.h"
#include "Platform/Views/View.h"

namespace platform {
class EventMonitors;
}

namespace platform::views {

// What to look for. Texts match exactly; a control's text is its label (a
// button's: the texts inside it).
class By {
 public:
  static By text(std::string text) { return By(Kind::text, std::move(text)); }
  static By identifier(std::string identifier) { return By(Kind::identifier, std::move(identifier)); }
  static By role(Role role) {
    By b(Kind::role, {});
    b.role_ = role;
    return b;
  }
  // The node at this place in the tree (Node::path).
  static By path(std::string path) { return By(Kind::path, std::move(path)); }
  // Narrows to nodes of `role` (By::text("Save").withRole(Role::button)).
  By withRole(Role role) const {
    By b = *this;
    b.role_ = role;
    return b;
  }

 private:
  friend class ViewHost;
  enum class Kind : std::uint8_t { text, identifier, role, path };
  By(Kind kind, std::string value) : kind_(kind), value_(std::move(value)) {}
  Kind kind_;
  std::string value_;
  std::optional<Role> role_;
};

// A snapshot of one node as laid out.
struct Node {
  Role role = Role::none;
  std::string path;  // identity in the tree
  std::string text;  // a text's string, a control's label, a symbol's name
  std::string identifier;
  std::string help;
  Rect frame;
  bool isEnabled = true;
  bool isHidden = false;
  double opacity = 1;  // the product of the opacities above and at this node
  bool inModal = false;
  bool isFocusable = true;        // no view around it or at it is marked not focusable
  bool isTextSelectable = false;  // texts: the user can select and copy it
  std::optional<KeyboardShortcut> keyboardShortcut;
  std::optional<bool> isOn;
  std::optional<double> value;
  std::optional<std::string> selection;  // a picker's chosen option
  std::optional<std::string> textValue;  // what a text field or editor holds
  std::vector<std::string> options;
  std::vector<std::string> contextMenu;
  std::optional<Font> font;        // texts
  std::optional<RGBA> foreground;  // texts and symbols
  // Text controls: whether it holds the keyboard focus, draws its ring, and
  // what it holds of an input method's composition, with the selection
  // (UTF-16 units).
  bool isFocused = false;
  bool showsFocusRing = false;
  std::optional<std::string> markedText;
  std::optional<TextRange> selectedRange;
  // What assistive technologies read (a label replaces the texts inside),
  // and whether they skip it: hidden from them, or inside a view that is.
  std::optional<std::string> accessibilityLabel;
  std::optional<std::string> accessibilityValue;
  bool isAccessibilityHidden = false;
  double rotation = 0;  // degrees, as drawn
  // The files a drag from here offers, as absolute paths.
  std::vector<std::string> dragFiles;
  std::optional<ChartContents> chart;
};

// One view as laid out, with what checks of the layout read of it.
struct Placement {
  Node node;
  // The view around it, as an index into the same walk; none for the root
  // of the tree and of each sheet or alert.
  std::optional<std::size_t> parent;
  // It draws something itself: a text, symbol, image, shape, canvas, chart
  // or divider (stacks, paddings and frames only place what they hold).
  bool draws = false;
  // What it does to the views inside it. A clip shape draws nothing of them
  // beyond its frame. A scroll view draws them only inside its frame and
  // lets its content run on along `scrollAxis`. A box draws a shape sized to
  // its frame behind or over them (a card, a chip, a control's bezel).
  bool clips = false;
  std::optional<Axis> scrollAxis;
  bool isBox = false;
  // Texts: what is drawn ends in an ellipsis; the lines are larger than
  // the frame, which cuts them off.
  bool isTruncated = false;
  bool overflowsFrame = false;
  // Clicks (ViewHost::click): the part of its frame that the clip shapes
  // and scroll views around it, and its own clip shape, leave on screen;
  // and whether a click there lands on the view itself: it is shown, takes
  // clicks (what it draws, a content shape, or a text control as a whole)
  // and neither it nor a view around it lets clicks through. What lands on
  // a view reaches the nearest control around it.
  Rect visibleFrame;
  bool takesClicks = false;
};

class ViewHost {
 public:
  ViewHost(Size size, std::function<View()> root, ColorScheme scheme = ColorScheme::light);
  ~ViewHost();
  ViewHost(const ViewHost&) = delete;
  ViewHost& operator=(const ViewHost&) = delete;

  void setSize(Size size);
  void setColorScheme(ColorScheme scheme);
  Size size() const;

  // Evaluates the tree again now (what a model change announcement does).
  void rebuild();
  // The same, when what the tree draws can differ from its last build only
  // within `changed` (points, top-left origin): display() then draws only
  // that again. A shape that crosses its edge is drawn cut, which may round
  // a few of its edge pixels otherwise than a whole drawing; a rect that
  // holds whole every shape it touches gives exactly the same pixels.
  void rebuild(Rect changed);
  // Whether a component asked for a rebuild; queries rebuild first anyway.
  bool needsRebuild() const;
  int rebuildCount() const;
  // Called after a component or an observed model asks for a rebuild (a
  // window schedules a redraw).
  void setOnInvalidate(std::function<void()> callback);
  // Marks the tree for rebuilding whenever `model` announces a change, for
  // the life of the host; the next query rebuilds.
  void observe(ObservableObject& model);

  // Finding. Hidden nodes are skipped unless `includeHidden`.
  std::optional<Node> find(const By& query, bool includeHidden = false);
  std::vector<Node> findAll(const By& query, bool includeHidden = false);
  // Every visible text, in reading order of the tree.
  std::vector<std::string> texts();
  // Every view as laid out, visible or not: the tree and then each sheet or
  // alert, each view before the views inside it.
  std::vector<Placement> placements();
  // The root's size as laid out.
  Size contentSize();
  // The size the root asks for when nothing limits it.
  Size idealSize();

  // Using controls. Each returns whether it acted: false when nothing matched,
  // the control is disabled, hidden, or a sheet or alert covers it. An action
  // is followed by a rebuild, as a window redraws after input.
  bool tap(const By& query);
  bool doubleTap(const By& query);
  bool setOn(const By& query, bool on);
  bool flip(const By& query);
  bool choose(const By& query, const std::string& optionLabel);
  bool typeText(const By& query, const std::string& text);
  bool setText(const By& query, const std::string& text);
  bool submit(const By& query);
  bool slide(const By& query, double value);
  bool increment(const By& query);
  bool decrement(const By& query);
  bool chooseContextMenuItem(const By& query, const std::string& title);
  // Opens or closes a disclosure group (Node::isOn tells whether it is open).
  bool expand(const By& query);
  bool collapse(const By& query);

  // Scrolls by `distance` points along its axis (positive towards the end),
  // as far as its content goes, as the wheel does: the scroll view that the
  // query matches, else the one around the matched node, else the first
  // inside it. False when there is none or it did not move.
  bool scroll(const By& query, double distance);

  // Holds a button down (its style shows the pressed look) until release().
  bool press(const By& query);
  void release();

  // Clicks at a point of the host (top-left origin), `count` 2 for a double
  // click: the topmost view there that takes clicks (what is drawn, a
  // content shape, or a text field or editor as a whole; not what lets
  // clicks through, nor what a scroll view clips away) reaches the nearest
  // control around it: a button or tap gesture of that count, a toggle, a
  // disclosure group, or a text control, which takes the focus. Only the
  // front sheet or alert takes clicks while one is up. False when nothing
  // there acts.
  bool click(Point point, int count = 1);

  // Keyboard focus: at most one text control holds it. focus() moves it as
  // a click into the control does; false for no enabled, shown text
  // control, or one that is not focusable.
  std::optional<Node> focusedNode();
  bool focus(const By& query);
  void clearFocus();
  // The input method, in the focused control: its composition so far (empty
  // ends it with nothing), and the text it commits (or a paste). False
  // without a focused text control.
  bool setMarkedText(const std::string& text);
  bool insertText(const std::string& text);

  // Keys. The host's window is the key window: a key pressed goes first to
  // the application's local event monitors (when the host was given them),
  // as the application's event dispatch does. What none swallows goes to a
  // focused control composing with an input method first (Return commits
  // the composition); then Return presses the default-action button and
  // Escape the cancel-action button of the front sheet or alert (of the
  // tree when none is up), when that button is enabled, Control, Option,
  // Shift and Command held pressing none; then the focused text control
  // takes it: `characters` typed, Delete, the arrows left and right, Return
  // (a field submits, an editor breaks the line), Command-A, Command-Z and
  // Command-Shift-Z. Answers whether the key was used.
  void routeKeysThrough(std::shared_ptr<EventMonitors> monitors);
  bool pressKey(std::uint16_t keyCode, std::uint64_t modifierFlags = 0, const std::string& characters = {});

  // The animation of the last withAnimation() change that asked for a
  // rebuild; what is shown is where it ends.
  std::optional<Animation> lastAnimation() const;

  // What the host shows at `scale`, on the window background of its
  // colour scheme, or on a transparent ground without `windowBackground`.
  RenderedImage render(double scale = 1, bool windowBackground = true);
  // The same pixels, kept between calls as a window keeps what it shows:
  // only what changed since the last call is drawn again, from the rects of
  // rebuild(Rect); everything after any other rebuild or a change of scale,
  // ground or scheme. The picture lives until the next call.
  const RenderedImage& display(double scale = 1, bool windowBackground = true);

 private:
  bool setExpanded(const By& query, bool open);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::views
