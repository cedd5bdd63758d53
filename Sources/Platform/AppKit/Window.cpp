/*
 * Simulates the platform's window server for a program that draws nothing on a real screen.
 * WindowServer and every Window it makes share one Server record: the run loop, notification
 * centre, screens, event monitors, key window, window list, counters, active flag, colour scheme
 * and the context menu being tracked. Each window renders its content through its own ViewHost,
 * sized to its content rectangle. Animations and context-menu tracking run on the weakly held main
 * loop. The Control face reads that shared state to stack windows, hit-test points, route clicks,
 * mouse events and keys, pick menu items and render pixels.
 */
#include "Platform/AppKit/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/View.h"

namespace platform {

// Shared by the WindowServer and each window it made, so a window can still reach it after the
// WindowServer is destroyed.
struct Window::Server {
  Server(WeakRunLoop mainLoop, std::shared_ptr<NotificationCenter> center, std::shared_ptr<Screens> displays,
         std::shared_ptr<EventMonitors> monitors)
      : loop(mainLoop),
        notifications(std::move(center)),
        screens(std::move(displays)),
        keyMonitors(std::move(monitors)) {}
  WeakRunLoop loop;
  std::shared_ptr<NotificationCenter> notifications;
  std::shared_ptr<Screens> screens;
  std::shared_ptr<EventMonitors> keyMonitors;
  // Weak, so destroying the key window leaves no key window without any bookkeeping.
  std::weak_ptr<Window> keyWindow;
  // Weak references: the server lists windows but never keeps them alive; live() prunes the dead
  // ones.
  std::vector<std::weak_ptr<Window>> windows;  // in the order they were made
  // Pre-incremented when a window is made, so window numbers start at 1 and never repeat.
  std::uint64_t windowsMade = 0;
  // A stamp counter: each orderFront takes the next value, and a higher stamp stacks in front
  // within a level.
  std::uint64_t ordersFront = 0;
  bool active = false;            // an accessory app is not activated by its launch
  std::weak_ptr<Window> pressed;  // the window that took the last mouse press
  // The context menu being tracked, and what ends its tracking.
  struct Tracking {
    Menu menu;
    std::optional<MenuItem> chosen;
    bool ended = false;
  };
  // Points at a Tracking local to the running popUpContextMenu call; null when no menu is tracked.
  Tracking* tracking = nullptr;
  views::ColorScheme scheme = views::ColorScheme::light;

  // Drops expired entries, then returns strong references in creation order, so callers can use
  // the windows without them vanishing midway.
  std::vector<std::shared_ptr<Window>> live() {
    std::erase_if(windows, [](const std::weak_ptr<Window>& w) { return w.expired(); });
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& weak : windows)
      if (auto window = weak.lock()) out.push_back(std::move(window));
    return out;
  }
};

struct Window::Animation {
  double from = 1;
  double to = 1;
  double start = 0;
  double duration = 0;
  std::shared_ptr<Timer> timer;
  std::function<void()> completion;

  // Linear in time, clamped to the endpoints. Example: from 0 to 1 over 2 seconds, read 0.5
  // seconds after start, gives 0.25. animateAlpha only builds an Animation with a positive, finite
  // duration.
  double valueAt(double now) const {
    const double progress = std::clamp((now - start) / duration, 0.0, 1.0);
    return from + (to - from) * progress;
  }
};

namespace {

views::Size sizeOf(const ScreenRect& r) { return {std::max(0.0, r.width), std::max(0.0, r.height)}; }

}  // namespace

Window::Window(Token, std::shared_ptr<Server> server, std::uint64_t number, Configuration configuration)
    : server_(std::move(server)),
      number_(number),
      style_(configuration.style),
      title_(std::move(configuration.title)),
      frame_(configuration.frame),
      level_(configuration.level),
      background_(views::Color::windowBackground) {
  // The content closure captures this; the host is owned by the window, so it never outlives it.
  host_ = std::make_unique<views::ViewHost>(
      sizeOf(contentRect()), [this] { return content_ ? content_() : views::EmptyView(); }, server_->scheme);
  if (server_->keyMonitors) host_->routeKeysThrough(server_->keyMonitors);
}

Window::~Window() {
  // Stops a pending timer so it cannot fire for a window that is going away.
  if (animation_ && animation_->timer) animation_->timer->invalidate();
}

void Window::setStyleMask(StyleMask style) {
  style_ = style;
  // The titled bit decides whether the title bar is subtracted, so the host's size must follow a
  // style change.
  host_->setSize(sizeOf(contentRect()));
}

void Window::setContent(std::function<views::View()> root) {
  // A released window takes no new content.
  if (released_) return;
  content_ = std::move(root);
  host_->rebuild();
}

views::Size Window::fittingContentSize() { return host_->idealSize(); }

void Window::observe(ObservableObject& model) { host_->observe(model); }

void Window::setNeedsDisplay() { host_->rebuild(); }
void Window::setNeedsDisplay(views::Rect changed) { host_->rebuild(changed); }

void Window::setFrame(ScreenRect frame) {
  frame_ = frame;
  host_->setSize(sizeOf(contentRect()));
}

// Picks the screen with the largest overlap area; the strict comparison keeps the first of equal
// ones. A frame that overlaps no screen leaves every area at 0, so none is returned.
std::optional<Screen> Window::screen() const {
  if (!server_->screens) return std::nullopt;
  std::optional<Screen> best;
  double bestArea = 0;
  for (const Screen& candidate : server_->screens->screens()) {
    const ScreenRect common = candidate.frame.intersection(frame_);
    const double area = common.isNull() ? 0 : common.width * common.height;
    if (area > bestArea) {
      bestArea = area;
      best = candidate;
    }
  }
  return best;
}

void Window::setFrameOrigin(ScreenPoint origin) { setFrame({origin.x, origin.y, frame_.width, frame_.height}); }

ScreenRect Window::contentRect() const {
  // Example: a titled frame 100 high gives content 72 high; one 20 high gives 0, never a negative
  // height.
  if ((style_ & titled) == 0) return frame_;
  return {frame_.x, frame_.y, frame_.width, std::max(0.0, frame_.height - titleBarHeight)};
}

void Window::setContentSize(views::Size size) {
  // Inverse of contentRect: content 400x300 in a titled window makes a frame 400x328.
  const double bar = (style_ & titled) != 0 ? titleBarHeight : 0;
  setFrame({frame_.x, frame_.y, std::max(0.0, size.width), std::max(0.0, size.height) + bar});
}

void Window::center() {
  if (!server_->screens || server_->screens->screens().empty()) return;
  const ScreenRect area = server_->screens->screens().front().visibleFrame;
  // Example: visible frame (0, 0, 1440, 875) and a 400x300 frame give the origin (520, 287.5).
  setFrameOrigin({area.x + (area.width - frame_.width) / 2, area.y + (area.height - frame_.height) / 2});
}

void Window::addTitlebarAccessory(TitlebarAccessory accessory) { accessories_.push_back(std::move(accessory)); }

// During an animation the value is computed from the loop's clock, not read from alpha_.
double Window::alpha() const { return animation_ ? animation_->valueAt(server_->loop.now()) : alpha_; }

void Window::setAlpha(double alpha) {
  if (std::isnan(alpha)) return;
  // An explicit value supersedes a running animation; its completion is posted rather than run.
  if (animation_) finishAnimation(false);
  alpha_ = std::clamp(alpha, 0.0, 1.0);
}

void Window::animateAlpha(double to, double duration, std::function<void()> completion) {
  // Read before the old animation is finished, so the new one starts from wherever the old one had
  // reached.
  const double from = alpha();
  if (animation_) finishAnimation(false);
  alpha_ = from;
  const double target = std::isnan(to) ? from : std::clamp(to, 0.0, 1.0);
  // A zero, negative, NaN or infinite duration jumps straight to the target; the completion is
  // still posted, never run inside this call.
  if (!(duration > 0) || !std::isfinite(duration)) {
    alpha_ = target;
    if (completion) server_->loop.post(std::move(completion));
    return;
  }
  animation_ = std::make_unique<Animation>(Animation{.from = from,
                                                     .to = target,
                                                     .start = server_->loop.now(),
                                                     .duration = duration,
                                                     .timer = nullptr,
                                                     .completion = std::move(completion)});
  // A one-shot timer in the common modes, so it also fires while a context menu tracks in
  // event-tracking mode. The weak capture leaves a destroyed window untouched.
  animation_->timer = server_->loop.addTimer(
      duration, false,
      [weak = weak_from_this()] {
        if (const auto window = weak.lock()) window->finishAnimation(true);
      },
      RunLoop::commonModes);
}

void Window::finishAnimation(bool reached) {
  // Moved out first, so animation_ is already empty when the completion runs or calls back into
  // the window.
  const std::unique_ptr<Animation> animation = std::move(animation_);
  if (!animation) return;
  alpha_ = reached ? animation->to : animation->valueAt(server_->loop.now());
  if (animation->timer) animation->timer->invalidate();
  if (!animation->completion) return;
  if (reached) {
    // Reached: runs inside the timer's callback with alpha_ already at the target.
    animation->completion();
  } else {
    // The superseding call is still on its way; the completion sees its result.
    server_->loop.post(std::move(animation->completion));
  }
}

void Window::orderFront() {
  if (released_) return;
  visible_ = true;
  // Stamps the window with the server's next order count, putting it in front of its level.
  orderedAt_ = ++server_->ordersFront;
}

void Window::orderOut() {
  visible_ = false;
  // Only a window that is key clears the key window; ordering out another leaves it alone.
  if (isKeyWindow()) server_->keyWindow.reset();
}

void Window::makeKeyAndOrderFront() {
  if (released_) return;
  orderFront();
  // Does not activate the app; only activate() or a click does.
  if (canBecomeKey()) server_->keyWindow = weak_from_this();
}

bool Window::canBecomeKey() const {
  // A supplied answer replaces the style test entirely.
  if (canBecomeKey_) return canBecomeKey_();
  return (style_ & (titled | nonactivatingPanel)) != 0;
}

bool Window::canBecomeMain() const {
  if (canBecomeMain_) return canBecomeMain_();
  return (style_ & titled) != 0;
}

namespace {

std::optional<Window::Responder> responder(const views::Node& node) {
  // Only text fields and text editors count as responders; the node's enabled state becomes
  // isEditable.
  if (node.role != views::Role::textField && node.role != views::Role::textEditor) return std::nullopt;
  return Window::Responder{node.path, node.role, node.isEnabled, node.markedText.has_value()};
}

}  // namespace

std::optional<Window::Responder> Window::firstResponder() {
  const auto focused = host_->focusedNode();
  return focused ? responder(*focused) : std::nullopt;
}

bool Window::makeFirstResponder(const std::string& path) { return host_->focus(views::By::path(path)); }

std::vector<Window::Responder> Window::textFields() {
  std::vector<Responder> found;
  // Searches by the textField role, so responder() yields a value for each node found.
  for (const views::Node& node : host_->findAll(views::By::role(views::Role::textField)))
    if (auto r = responder(node)) found.push_back(std::move(*r));
  return found;
}

bool Window::isKeyWindow() const {
  const auto key = server_->keyWindow.lock();
  // An expired key window locks to null, which never equals this.
  return key.get() == this;
}

void Window::close() {
  if (released_) return;
  // Observers may still look at the window, so it goes after they ran.
  const auto self = shared_from_this();
  // Posted before orderOut, so observers still see the window visible.
  if (server_->notifications) server_->notifications->post(willCloseNotification, this);
  orderOut();
  // Only a window released when closed drops its content; others keep everything and can come
  // back.
  if (releasedWhenClosed_) {
    released_ = true;
    accessories_.clear();
    // The tree goes at the host's next rebuild, not now: the close may come
    // from one of its own buttons, whose action is still running.
    content_ = nullptr;
    host_->setSize(host_->size());
  }
}

WindowServer::WindowServer(WeakRunLoop mainLoop, std::shared_ptr<NotificationCenter> notifications,
                           std::shared_ptr<Screens> screens, std::shared_ptr<EventMonitors> keyMonitors)
    : server_(std::make_shared<Window::Server>(mainLoop, notifications, std::move(screens), std::move(keyMonitors))),
      control_(std::make_unique<Control>(*this)) {}

WindowServer::~WindowServer() = default;

std::shared_ptr<Window> WindowServer::makeWindow(Window::Configuration configuration) {
  assertMainThread("WindowServer::makeWindow");
  // The Token is default-constructed here; the shared Server goes to the window so it can reach
  // the loop, screens and counters.
  auto window = std::make_shared<Window>(Window::Token{}, server_, ++server_->windowsMade, std::move(configuration));
  server_->windows.push_back(window);
  return window;
}

bool WindowServer::isActive() const { return server_->active; }

void WindowServer::activate() { server_->active = true; }

std::optional<MenuItem> WindowServer::popUpContextMenu(const Menu& menu, Window& /*window*/, ScreenPoint /*location*/) {
  Window::Server::Tracking tracking{menu, std::nullopt, false};
  // Saved and restored, so a menu popped up while another is tracked hands tracking back to the
  // outer one when it ends.
  Window::Server::Tracking* outer = server_->tracking;
  server_->tracking = &tracking;
  // A loop that is gone tracks nothing: the menu ends unchosen.
  while (!tracking.ended && !server_->loop.expired())
    server_->loop.runUntil(RunLoop::distantFuture, RunLoop::eventTrackingMode);
  server_->tracking = outer;
  return tracking.chosen;
}

views::ColorScheme WindowServer::colorScheme() const { return server_->scheme; }

// ---- Control face ------------------------------------------------------------

std::vector<std::shared_ptr<Window>> WindowServer::Control::visibleWindows() const {
  // Visible windows front to back: higher level first, then the later orderFront stamp.
  std::vector<std::shared_ptr<Window>> visible = server_.server_->live();
  std::erase_if(visible, [](const std::shared_ptr<Window>& w) { return !w->isVisible(); });
  std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
    if (a->level() != b->level()) return a->level() > b->level();
    return a->orderedAt_ > b->orderedAt_;
  });
  return visible;
}

std::vector<std::shared_ptr<Window>> WindowServer::Control::windows() const {
  // Visible ones front to back, then hidden ones in creation order.
  std::vector<std::shared_ptr<Window>> all = visibleWindows();
  for (auto& window : server_.server_->live())
    if (!window->isVisible()) all.push_back(std::move(window));
  return all;
}

std::shared_ptr<Window> WindowServer::Control::windowAt(ScreenPoint point) const {
  for (auto& window : visibleWindows())
    if (window->frame().contains(point)) {
      // A click-through window is skipped, so the window beneath it at that point receives the
      // click.
      if (window->ignoresMouseEvents()) continue;
      return window;
    }
  return nullptr;
}

views::ViewHost& WindowServer::Control::content(Window& window) { return *window.host_; }

views::RenderedImage WindowServer::Control::render(Window& window, double scale) {
  views::RenderedImage image = window.host_->render(scale, false);
  const views::RGBA ground = window.background_.resolve(server_.server_->scheme, {});
  const double alpha = window.alpha();
  const auto scaled = [](double channel, double by) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(channel * by, 0.0, 255.0)));
  };
  // Pixels are packed as alpha, red, green, blue from the top byte down.
  for (std::uint32_t& pixel : image.pixels) {
    // Premultiplied: the content over the ground, then the whole at the window's alpha.
    const double a = ((pixel >> 24) & 0xff) / 255.0;
    // The share of the ground showing through the content. Example: a clear pixel over an opaque
    // white ground gives 255 in each channel, and a window alpha of 0.5 rounds that to 128.
    const double under = ground.alpha * (1 - a);
    const double channels[4] = {
        static_cast<double>((pixel >> 24) & 0xff) + under * 255,
        static_cast<double>((pixel >> 16) & 0xff) + under * ground.red * 255,
        static_cast<double>((pixel >> 8) & 0xff) + under * ground.green * 255,
        static_cast<double>(pixel & 0xff) + under * ground.blue * 255,
    };
    pixel = scaled(channels[0], alpha) << 24 | scaled(channels[1], alpha) << 16 | scaled(channels[2], alpha) << 8 |
            scaled(channels[3], alpha);
  }
  return image;
}

bool WindowServer::Control::clickCloseBox(Window& window) {
  const Window::StyleMask needed = Window::titled | Window::closable;
  // Needs both the titled and the closable bits, and a visible window.
  if ((window.style() & needed) != needed || !window.isVisible()) return false;
  window.close();
  return true;
}

bool WindowServer::Control::resizeContent(Window& window, views::Size size) {
  if ((window.style() & Window::resizable) == 0) return false;
  const views::Size least = window.contentMinSize();
  // Raises each dimension to the minimum independently: a minimum of 300x200 and a request of
  // 250x400 give 300x400.
  window.setContentSize({std::max(size.width, least.width), std::max(size.height, least.height)});
  return true;
}

std::unique_ptr<views::ViewHost> WindowServer::Control::accessoryContent(const Window::TitlebarAccessory& accessory) {
  return std::make_unique<views::ViewHost>(
      accessory.size, [content = accessory.content] { return content ? content() : views::EmptyView(); },
      server_.server_->scheme);
}

bool WindowServer::Control::click(Window& window, ScreenPoint point, int count) {
  if (!window.isVisible() || window.ignoresMouseEvents() || !window.frame().contains(point)) return false;
  if (window.canBecomeKey()) {
    // A click makes a window key when it can become key; a non-activating panel becomes key
    // without activating the app.
    server_.server_->keyWindow = window.weak_from_this();
    if ((window.style() & Window::nonactivatingPanel) == 0) server_.server_->active = true;
  }
  const ScreenRect content = window.contentRect();
  // The content's own space starts at its top-left corner, y growing down.
  return window.host_->click({point.x - content.x, content.maxY() - point.y}, count);
}

bool WindowServer::Control::deliverMouse(Window& window, Window::MouseEvent event) {
  Window::Server& server = *server_.server_;
  // down, rightDown and otherDown are presses and are hit-tested against the window. Drags and
  // releases go only to the window that took the last left press, wherever the pointer is.
  const bool press = event.kind != Window::MouseEvent::Kind::dragged && event.kind != Window::MouseEvent::Kind::up;
  if (press) {
    if (!window.isVisible() || window.ignoresMouseEvents() || !window.frame().contains(event.location)) return false;
  } else if (server.pressed.lock().get() != &window) {
    return false;
  }
  if (server.keyMonitors) {
    auto& monitors = EventMonitors::Control::of(*server.keyMonitors);
    monitors.setMouseLocation(event.location);
    const std::uint32_t buttons = server.keyMonitors->pressedMouseButtons();
    switch (event.kind) {
      case Window::MouseEvent::Kind::down: monitors.setPressedMouseButtons(buttons | mouse_buttons::left); break;
      case Window::MouseEvent::Kind::rightDown: monitors.setPressedMouseButtons(buttons | mouse_buttons::right); break;
      // A release clears only the left button; the right bit set by rightDown stays set.
      case Window::MouseEvent::Kind::up: monitors.setPressedMouseButtons(buttons & ~mouse_buttons::left); break;
      case Window::MouseEvent::Kind::dragged:
      case Window::MouseEvent::Kind::otherDown: break;
    }
  }
  // Only a left press captures the window for the following drags and release.
  if (event.kind == Window::MouseEvent::Kind::down) server.pressed = window.weak_from_this();
  if (event.kind == Window::MouseEvent::Kind::up) server.pressed.reset();
  // Location, buttons and capture are updated even when the window has no handler.
  if (!window.mouseHandler_) return false;
  // The handler may close or move the window; it stays alive meanwhile.
  const auto keep = window.shared_from_this();
  // Copied, so the running handler survives if it replaces or clears the window's handler while it
  // runs.
  const auto handler = window.mouseHandler_;
  handler(event);
  return true;
}

bool WindowServer::Control::mouseDown(Window& window, ScreenPoint point, int clickCount) {
  return deliverMouse(window, {Window::MouseEvent::Kind::down, point, clickCount});
}
bool WindowServer::Control::mouseDragged(Window& window, ScreenPoint point) {
  return deliverMouse(window, {Window::MouseEvent::Kind::dragged, point, 1});
}
bool WindowServer::Control::mouseUp(Window& window, ScreenPoint point, int clickCount) {
  return deliverMouse(window, {Window::MouseEvent::Kind::up, point, clickCount});
}
bool WindowServer::Control::rightMouseDown(Window& window, ScreenPoint point) {
  return deliverMouse(window, {Window::MouseEvent::Kind::rightDown, point, 1});
}
bool WindowServer::Control::otherMouseDown(Window& window, ScreenPoint point) {
  return deliverMouse(window, {Window::MouseEvent::Kind::otherDown, point, 1});
}

std::optional<Menu> WindowServer::Control::contextMenu() const {
  // A copy of the menu while it is tracked and not yet ended.
  const auto* tracking = server_.server_->tracking;
  if (tracking == nullptr || tracking->ended) return std::nullopt;
  return tracking->menu;
}

bool WindowServer::Control::pickContextMenuItem(const std::vector<std::string>& titles) {
  auto* tracking = server_.server_->tracking;
  if (tracking == nullptr || tracking->ended || titles.empty()) return false;
  const Menu* menu = &tracking->menu;
  // Each title but the last must name an enabled, non-separator item that has a submenu; the last
  // must name one that has none. The first match wins. Example: {"Sort", "By Name"} picks By Name
  // inside Sort's submenu.
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const auto it = std::find_if(menu->items.begin(), menu->items.end(), [&](const MenuItem& item) {
      return !item.isSeparator() && item.enabled && item.title == titles[i];
    });
    if (it == menu->items.end()) return false;
    if (i + 1 == titles.size()) {
      if (it->submenu) return false;
      tracking->chosen = *it;
      break;
    }
    if (!it->submenu) return false;
    menu = it->submenu.get();
  }
  // Ends tracking and stops the loop, so popUpContextMenu returns the chosen item.
  tracking->ended = true;
  server_.server_->loop.stop();
  return true;
}

bool WindowServer::Control::dismissContextMenu() {
  auto* tracking = server_.server_->tracking;
  if (tracking == nullptr || tracking->ended) return false;
  tracking->ended = true;
  server_.server_->loop.stop();
  return true;
}

bool WindowServer::Control::pressKey(std::uint16_t keyCode, std::uint64_t modifierFlags,
                                     const std::string& characters) {
  // A visible key window takes the key through its host, which routes it through the monitors
  // given at construction.
  if (const auto key = keyWindow()) return key->host_->pressKey(keyCode, modifierFlags, characters);
  if (!server_.server_->keyMonitors) return false;
  // With no key window only the monitors see the key; the result is true when sendKeyDown answers
  // an empty optional.
  return !EventMonitors::Control::of(*server_.server_->keyMonitors)
              .sendKeyDown(keyCode, modifierFlags, false, characters)
              .has_value();
}

std::shared_ptr<Window> WindowServer::Control::keyWindow() const {
  auto key = server_.server_->keyWindow.lock();
  // A key window that is ordered out or hidden by deactivation counts as none.
  return key && key->isVisible() ? key : nullptr;
}

void WindowServer::Control::setActive(bool active) {
  server_.server_->active = active;
  for (const auto& window : server_.server_->live())
    if (window->hidesOnDeactivate()) window->hiddenByDeactivation_ = !active;
}

void WindowServer::Control::setColorScheme(views::ColorScheme scheme) {
  server_.server_->scheme = scheme;
  // Stored for hosts made later, and pushed to every live window's host now.
  for (const auto& window : server_.server_->live()) window->host_->setColorScheme(scheme);
}

}  // namespace platform
