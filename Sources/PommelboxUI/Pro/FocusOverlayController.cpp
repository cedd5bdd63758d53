/*
 * Implements the overlay. show builds one window per screen, each with its own DimState that the
 * window's canvas reads whenever it draws. It then starts a repeating timer and two observers, all
 * of which call refresh through a weak pointer. refresh converts the active window's frame to
 * bottom-left coordinates, lets FocusGeometry choose each screen's shape and moves a hole into
 * that screen's own coordinates; draw fills the dim and cuts the hole out. hide stops the timer,
 * drops the observers and closes the windows, and the destructor calls it.
 */
#include "PommelboxUI/Pro/FocusOverlayController.h"

#include <stdexcept>
#include <utility>

#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/View.h"
#include "PommelboxUI/Pro/AXWindows.h"

namespace pommelbox {

namespace {

using platform::ScreenRect;
namespace views = platform::views;

}  // namespace

std::shared_ptr<FocusOverlayController> FocusOverlayController::create(Dependencies dependencies) {
  // Every shared dependency and both weak handles are checked here, so the other methods use them
  // without checks.
  if (!dependencies.windowServer || !dependencies.screens || !dependencies.windows || !dependencies.workspace ||
      dependencies.mainLoop.isNull() || dependencies.mainQueue.isNull()) {
    throw std::invalid_argument("FocusOverlayController needs its window server, screens, windows, workspace and loop");
  }
  // The passkey can be made only here, so every controller lives in a shared_ptr and
  // weak_from_this in show has an owner to refer to.
  return std::make_shared<FocusOverlayController>(platform::Passkey<FocusOverlayController>{}, std::move(dependencies));
}

FocusOverlayController::FocusOverlayController(platform::Passkey<FocusOverlayController>, Dependencies dependencies)
    : deps_(std::move(dependencies)) {}

FocusOverlayController::~FocusOverlayController() { hide(); }

std::vector<std::shared_ptr<platform::Window>> FocusOverlayController::windows() const {
  std::vector<std::shared_ptr<platform::Window>> list;
  for (const Entry& entry : entries_) list.push_back(entry.window);
  return list;
}

void FocusOverlayController::show(double dim) {
  dim_ = dim;
  // Already showing: only the level changes, and no second timer or observer is added.
  if (!entries_.empty()) {
    update(dim);
    return;
  }
  // Whatever still follows a screen list that went empty goes first, so
  // that no second timer ever runs.
  hide();
  rebuildWindows();
  // No screen at all: nothing to follow.
  if (entries_.empty()) return;
  // One refresh runs before the timer's first tick, so the hole is in place as soon as the windows
  // appear.
  refresh();

  // The callbacks hold only a weak pointer. They do not keep the controller alive, and once it is
  // gone the lock fails and the call is skipped.
  const std::weak_ptr<FocusOverlayController> weak = weak_from_this();
  timer_ = deps_.mainLoop.addTimer(
      refreshInterval, true,
      [weak] {
        if (const auto self = weak.lock()) self->refresh();
      },
      platform::RunLoop::commonModes);
  observers_.push_back(deps_.screens->didChangeScreenParameters().subscribe(
      [weak] {
        if (const auto self = weak.lock()) {
          // A screen change rebuilds every window, then refreshes. Rebuilding alone would leave
          // the new windows with the None shape, drawing nothing until the next tick.
          self->rebuildWindows();
          self->refresh();
        }
      },
      deps_.mainQueue));
  observers_.push_back(deps_.workspace->notificationCenter().addObserver(
      platform::Workspace::didActivateApplicationNotification, nullptr, deps_.mainQueue,
      [weak](const platform::Notification&) {
        if (const auto self = weak.lock()) self->refresh();
      }));
}

void FocusOverlayController::update(double dim) {
  dim_ = dim;
  for (const Entry& entry : entries_) {
    // Writing the shared state is enough; setNeedsDisplay makes the canvas draw again at the new
    // level. With no windows, only dim_ keeps the level for the next show.
    entry.state->dim = dim;
    entry.window->setNeedsDisplay();
  }
}

void FocusOverlayController::hide() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  observers_.clear();
  closeWindows();
}

void FocusOverlayController::closeWindows() {
  for (const Entry& entry : entries_) {
    entry.window->orderOut();
    entry.window->close();
  }
  entries_.clear();
}

void FocusOverlayController::rebuildWindows() {
  closeWindows();
  // The version is copied into each canvas closure, so drawing does not reach back into the
  // controller.
  const platform::OperatingSystemVersion version = deps_.systemVersion;
  for (const platform::Screen& screen : deps_.screens->screens()) {
    auto window = deps_.windowServer->makeWindow(
        {.frame = screen.frame, .style = platform::Window::borderless, .level = platform::Window::floatingLevel});
    // Closing does not free the window, so the entry's pointer stays usable until closeWindows
    // clears the list.
    window->setReleasedWhenClosed(false);
    window->setBackgroundColor(views::Color::clear);
    window->setIgnoresMouseEvents(true);
    window->setSharingType(platform::Window::SharingType::none);
    window->setOpaque(false);
    window->setHasShadow(false);
    // On every space, still while spaces change, skipped by window cycling,
    // and over full-screen apps too.
    window->setCollectionBehavior(platform::Window::canJoinAllSpaces | platform::Window::stationary |
                                  platform::Window::ignoresCycle | platform::Window::fullScreenAuxiliary);
    // The entry and the canvas closure share this state: refresh and update write it, and each
    // draw reads it. It starts at the current level and the None shape.
    auto state = std::make_shared<DimState>();
    state->dim = dim_;
    window->setContent([state, version] {
      return views::Canvas([state, version](views::GraphicsContext& context, views::Size size) {
        draw(context, size, *state, version);
      });
    });
    window->setFrame(screen.frame);
    window->orderFront();
    entries_.push_back({std::move(window), std::move(state), screen});
  }
}

void FocusOverlayController::refresh() {
  // AXWindows answers top-left coordinates. The frame is converted once, because the screen frames
  // it is compared with are bottom-left.
  std::optional<ScreenRect> active = deps_.windows->activeWindowFrame();
  if (active) active = deps_.windows->toCocoa(*active);
  for (const Entry& entry : entries_) {
    const ScreenRect& screen = entry.screen.frame;
    FocusShape shape = FocusGeometry::shape(active, screen);
    if (const auto* hole = std::get_if<FocusShape::Hole>(&shape.value)) {
      const ScreenRect& r = hole->rect;
      // For example, a hole at global (1500, 200) on a screen whose frame starts at (1440, 0)
      // becomes (60, 200) in that screen's window; width and height stay.
      shape = {FocusShape::Hole{{r.x - screen.minX(), r.y - screen.minY(), r.width, r.height}}};
    }
    entry.state->shape = shape;
    entry.window->setNeedsDisplay();
  }
}

double FocusOverlayController::cornerRadius(const ScreenRect& hole, const views::Size& bounds,
                                            const platform::OperatingSystemVersion& version) {
  // For example, a 1440×900 overlay with a 1439.5×899.5 hole gets square corners, because both
  // sides are within one point.
  if (hole.width >= bounds.width - 1 && hole.height >= bounds.height - 1) return 0;
  return version.major >= 26 ? 16 : 10;
}

void FocusOverlayController::draw(views::GraphicsContext& context, const views::Size& bounds, const DimState& state,
                                  const platform::OperatingSystemVersion& version) {
  // The None shape draws nothing and leaves the window fully transparent. Any other shape starts
  // by dimming the whole overlay.
  if (std::holds_alternative<FocusShape::None>(state.shape.value)) return;
  context.fill(views::Path::rect({0, 0, bounds.width, bounds.height}), views::Color::sRGB(0, 0, 0, state.dim));
  const auto* hole = std::get_if<FocusShape::Hole>(&state.shape.value);
  // Any shape other than a hole leaves the whole screen dimmed.
  if (hole == nullptr) return;
  // The hole is kept with its origin at the bottom left; the canvas draws
  // from the top left.
  const ScreenRect& r = hole->rect;
  // For example, a hole with y = 100 and height 300 (maxY 400) on a 900-point canvas is cut 900 −
  // 400 = 500 from the top.
  const views::Rect cut{r.x, bounds.height - r.maxY(), r.width, r.height};
  // In its own layer, destinationOut clears the dim painted here where the rounded rectangle
  // falls, so the window below shows through.
  context.drawLayer([&](views::GraphicsContext& layer) {
    layer.setCompositingOperation(views::CompositingOperation::destinationOut);
    layer.fill(views::Path::roundedRect(cut, cornerRadius(r, bounds, version)), views::Color::black);
  });
}

}  // namespace pommelbox
