#pragma once
// Windows and panels: every window the app shows, from the settings window
// to a notice panel, is a Window made by the one WindowServer of the
// program.
//
// A window hosts a view tree (laid out in its content rectangle, as a
// ViewHost lays one out) and has a frame in the global screen space (points,
// origin at the bottom-left of the primary screen), a level, an alpha, a
// background colour, and whether mouse events pass through it to whatever
// lies below. Nothing is drawn on a real screen: the control face lists the
// windows, tells which one a click at a point would reach, drives a window's
// controls and renders what it shows.
//
// Order. A window is visible between orderFront() and orderOut(). Visible
// windows stack by level first (a higher level is in front), then by the
// last time each was ordered front. Ordering a window front never activates
// the app and never moves the keyboard focus to it; only activate() makes
// the app active.
//
// Animation. animateAlpha() moves the alpha linearly from its value now to
// the target over the duration on the run loop the server was given; alpha()
// reads the value the animation has reached. The completion runs on that
// run loop when the target is reached, or, when a later setAlpha() or
// animateAlpha() supersedes the animation, on the loop's next turn with the
// alpha as that later call left it. Either way it runs exactly once.
//
// Closing. close() posts willCloseNotification (object: the window) to the
// server's notification centre, then orders the window out; the close box of
// a closable window does the same (the control face clicks it). A window
// released when closed (the default, as on the platform) also lets go of its
// content and never comes back on screen; one that is not released keeps its
// content, frame and state and can be ordered front again.
//
// Key window. makeKeyAndOrderFront() orders the window front and makes it
// the one that takes the keyboard while the app is active (a window that
// cannot become key is only ordered front); ordering it out or closing it
// leaves no key window. Keys go to the key window: first through the
// application's local event monitors (when the server was given them), then
// to its content's first responder, the text control that holds the
// keyboard focus. A non-activating panel takes the keyboard as the key
// window while another application stays active.
//
// Deactivation. A window that hides on deactivation leaves the screen while
// another application is active, and comes back when this one is again.
//
// Windows belong to whoever made them: the server lists them while they
// exist and forgets them when they are destroyed. Everything here runs on
// the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ScreenGeometry.h"
#include "Platform/Views/Color.h"
#include "Platform/Views/Geometry.h"
#include "Platform/Views/Role.h"

namespace platform {

class EventMonitors;
struct Menu;
struct MenuItem;
class NotificationCenter;
class ObservableObject;
class Screens;
struct Screen;
class Timer;
class WindowServer;

namespace views {
class View;
class ViewHost;
}  // namespace views

class Window : public std::enable_shared_from_this<Window> {
 public:
  // Levels as the platform numbers them.
  static constexpr int normalLevel = 0;
  static constexpr int floatingLevel = 3;
  static constexpr int statusLevel = 25;

  // Style bits as the platform numbers them; borderless is none of them.
  using StyleMask = std::uint32_t;
  static constexpr StyleMask borderless = 0;
  static constexpr StyleMask titled = 1u << 0;
  static constexpr StyleMask closable = 1u << 1;
  static constexpr StyleMask miniaturizable = 1u << 2;
  static constexpr StyleMask resizable = 1u << 3;
  static constexpr StyleMask nonactivatingPanel = 1u << 7;

  // Collection behaviour bits as the platform numbers them.
  using CollectionBehavior = std::uint32_t;
  static constexpr CollectionBehavior canJoinAllSpaces = 1u << 0;
  static constexpr CollectionBehavior stationary = 1u << 4;
  static constexpr CollectionBehavior ignoresCycle = 1u << 6;
  static constexpr CollectionBehavior fullScreenAuxiliary = 1u << 8;

  // The title bar of a titled window, above its content.
  static constexpr double titleBarHeight = 28;

  // A text control of the content, as the responder chain sees it.
  struct Responder {
    std::string path;  // its place in the content (views::By::path)
    views::Role role = views::Role::textField;
    bool isEditable = true;
    bool hasMarkedText = false;  // an input method is composing in it
    bool operator==(const Responder&) const = default;
  };

  // A mouse event as content that tracks the mouse itself receives it.
  struct MouseEvent {
    enum class Kind : std::uint8_t { down, dragged, up, rightDown, otherDown };
    Kind kind = Kind::down;
    ScreenPoint location;  // global screen space
    int clickCount = 1;    // 2 for the second press of a double click
    bool operator==(const MouseEvent&) const = default;
  };

  // Posted by close() and the close box before the window goes.
  static constexpr const char* willCloseNotification = "WindowWillClose";

  // A view in the title bar, beside the title.
  struct TitlebarAccessory {
    enum class Side : std::uint8_t { leading, trailing };
    std::function<views::View()> content;
    // The container's size; the content is laid out in it.
    views::Size size;
    Side side = Side::trailing;
    // What a screen reader says for it.
    std::string accessibilityLabel;
  };

  struct Configuration {
    ScreenRect frame;
    StyleMask style = borderless;
    std::string title;
    int level = normalLevel;
  };

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A number of its own, unique within its server.
  std::uint64_t windowNumber() const { return number_; }
  StyleMask style() const { return style_; }
  // A titled window's content rectangle shrinks by the title bar; the frame
  // stays where it is.
  void setStyleMask(StyleMask style);
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // Content. The tree is evaluated at once and again whenever a component in
  // it or an observed model asks; it fills the content rectangle.
  void setContent(std::function<views::View()> root);
  // Rebuilds the tree on the next look at it, for every change of `model`.
  void observe(ObservableObject& model);
  // Evaluates the tree again now.
  void setNeedsDisplay();
  // The same, when what the content draws changed only within `changed`
  // (points of the content, top-left origin): the display draws only that
  // part again.
  void setNeedsDisplay(views::Rect changed);

  // The size the content would take if nothing limited it, as a hosting
  // controller sizes its window to its view.
  views::Size fittingContentSize();

  // Geometry, in the global screen space.
  ScreenRect frame() const { return frame_; }
  void setFrame(ScreenRect frame);
  void setFrameOrigin(ScreenPoint origin);
  // The frame less the title bar of a titled window.
  ScreenRect contentRect() const;
  // Resizes the frame so that the content rectangle has `size`, keeping the
  // frame's origin.
  void setContentSize(views::Size size);
  // How small the user may make the content by resizing; calls of
  // setFrame and setContentSize are not held to it.
  views::Size contentMinSize() const { return contentMinSize_; }
  void setContentMinSize(views::Size size) { contentMinSize_ = size; }
  // Moves the window to the middle of the primary screen's visible frame;
  // nothing moves when there is no screen.
  void center();

  // Title-bar accessories, in the order they were added (titled windows).
  void addTitlebarAccessory(TitlebarAccessory accessory);
  const std::vector<TitlebarAccessory>& titlebarAccessories() const { return accessories_; }

  int level() const { return level_; }
  void setLevel(int level) { level_ = level; }

  CollectionBehavior collectionBehavior() const { return collectionBehavior_; }
  void setCollectionBehavior(CollectionBehavior behavior) { collectionBehavior_ = behavior; }

  // Asked each time the window is to become key or main; none: yes for a
  // titled window or a panel, as the platform's classes answer.
  bool canBecomeKey() const;
  bool canBecomeMain() const;
  void setCanBecomeKey(std::function<bool()> answer) { canBecomeKey_ = std::move(answer); }
  void setCanBecomeMain(std::function<bool()> answer) { canBecomeMain_ = std::move(answer); }

  bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
  void setHidesOnDeactivate(bool hides) { hidesOnDeactivate_ = hides; }
  bool hasShadow() const { return hasShadow_; }
  void setHasShadow(bool shadow) { hasShadow_ = shadow; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }

  // The content's text control that holds the keyboard focus; none when
  // none does.
  std::optional<Responder> firstResponder();
  // Gives the keyboard focus to the content's text control at `path`;
  // false when there is none there that can take it.
  bool makeFirstResponder(const std::string& path);
  // The content's single-line text fields that are shown, depth first.
  std::vector<Responder> textFields();

  // Between 0 and 1; a value that is no number is ignored.
  double alpha() const;
  void setAlpha(double alpha);
  void animateAlpha(double to, double duration, std::function<void()> completion = {});

  // Content that tracks the mouse itself (a panel dragged by what it
  // shows) takes the raw presses, drags and releases here instead of its
  // controls taking clicks; none: the controls do.
  void setMouseHandler(std::function<void(const MouseEvent&)> handler) { mouseHandler_ = std::move(handler); }
  bool hasMouseHandler() const { return static_cast<bool>(mouseHandler_); }

  // The screen holding the largest part of the frame (the first of equal
  // ones); none when the frame lies on no screen.
  std::optional<Screen> screen() const;

  // Clicks at the window reach what lies below it instead.
  bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
  void setIgnoresMouseEvents(bool ignores) { ignoresMouseEvents_ = ignores; }

  // Whether other programs may read what the window shows: screen captures,
  // recordings and screen sharing leave a window of `none` out.
  enum class SharingType : std::uint8_t { none, readOnly, readWrite };
  SharingType sharingType() const { return sharingType_; }
  void setSharingType(SharingType type) { sharingType_ = type; }

  // Painted behind the content: the window background of the appearance by
  // default; Color::clear for a panel that shows only its content.
  const views::Color& backgroundColor() const { return background_; }
  void setBackgroundColor(views::Color color) { background_ = color; }

  // On screen: ordered front and not hidden by the app's deactivation.
  bool isVisible() const { return visible_ && !hiddenByDeactivation_; }
  // In front of every window of its level, whether or not the app is active.
  void orderFront();
  void orderOut();
  void makeKeyAndOrderFront();
  bool isKeyWindow() const;

  bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
  void setReleasedWhenClosed(bool released) { releasedWhenClosed_ = released; }
  void close();
  // Closed while released when closed: gone for good.
  bool isReleased() const { return released_; }

 private:
  friend class WindowServer;
  struct Server;
  struct Animation;
  struct Token {};

 public:
  Window(Token, std::shared_ptr<Server> server, std::uint64_t number, Configuration configuration);

 private:
  void finishAnimation(bool reached);

  std::shared_ptr<Server> server_;
  const std::uint64_t number_;
  StyleMask style_;
  std::string title_;
  ScreenRect frame_;
  int level_;
  CollectionBehavior collectionBehavior_ = 0;
  std::function<bool()> canBecomeKey_;
  std::function<bool()> canBecomeMain_;
  bool hidesOnDeactivate_ = false;
  bool hiddenByDeactivation_ = false;
  bool hasShadow_ = true;
  bool opaque_ = true;
  double alpha_ = 1;
  bool ignoresMouseEvents_ = false;
  SharingType sharingType_ = SharingType::readOnly;
  views::Color background_;
  bool visible_ = false;
  bool releasedWhenClosed_ = true;
  bool released_ = false;
  views::Size contentMinSize_;
  std::vector<TitlebarAccessory> accessories_;
  std::uint64_t orderedAt_ = 0;  // when last ordered front, in the server's count
  std::function<views::View()> content_;
  std::function<void(const MouseEvent&)> mouseHandler_;
  std::unique_ptr<views::ViewHost> host_;
  std::unique_ptr<Animation> animation_;
};

class WindowServer {
 public:
  class Control;  // the face tests play the screen with: WindowControl.h

  // Animations run on `mainLoop`, and context menus are tracked there (once
  // it is gone, neither runs: a menu ends unchosen); will-close
  // notifications go to `notifications` (none: not posted) and windows
  // centre on the primary one of `screens`. Keys reach the windows through
  // the application's local monitors `keyMonitors` (none: straight).
  explicit WindowServer(WeakRunLoop mainLoop, std::shared_ptr<NotificationCenter> notifications = nullptr,
                        std::shared_ptr<Screens> screens = nullptr,
                        std::shared_ptr<EventMonitors> keyMonitors = nullptr);
  ~WindowServer();
  WindowServer(const WindowServer&) = delete;
  WindowServer& operator=(const WindowServer&) = delete;

  // A new window, not yet visible.
  std::shared_ptr<Window> makeWindow(Window::Configuration configuration);

  // Whether the app is the active application (the one with the keyboard).
  bool isActive() const;
  // Makes the app active, even while another app is.
  void activate();

  // The appearance every window's content is drawn in.
  views::ColorScheme colorScheme() const;

  // Shows `menu` as a context menu at `location` over `window` and tracks
  // it: the main loop runs in the event-tracking mode (timers of the common
  // modes fire) until the user chooses an item or dismisses the menu.
  // Answers the chosen item; none when dismissed.
  std::optional<MenuItem> popUpContextMenu(const Menu& menu, Window& window, ScreenPoint location);

 private:
  std::shared_ptr<Window::Server> server_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
