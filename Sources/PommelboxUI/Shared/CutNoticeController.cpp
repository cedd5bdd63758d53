/*
 * Shows a short text in a click-through, non-activating panel at the bottom centre of the first
 * screen, then hides it after a timer. The panel is created at the first show() and reused. Each
 * show() resizes the panel to the measured text, restores full opacity and restarts the timer.
 * hide() fades the panel out, or orders it out at once when reduced motion is on.
 */
#include "PommelboxUI/Shared/CutNoticeController.h"

#include <stdexcept>

#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace pommelbox {
namespace {

using namespace platform::views;

constexpr double horizontalInset = 18;
constexpr double verticalInset = 10;

View label(const std::string& text) {
  return Text(text).font(Font::system(14, FontWeight::semibold)).foreground(Color::white).fixedSize();
}

// The label at the size its text needs, on no width limit.
Size fittedSize(const std::string& text) {
  // The host is 1e6 points each way so the text never wraps. The size it reports is the
  // single-line size.
  ViewHost measuring({1e6, 1e6}, [&text] { return label(text); });
  return measuring.contentSize();
}

View notice(const std::string& text) {
  return label(text)
      .padding(EdgeInsets{verticalInset, horizontalInset, verticalInset, horizontalInset})
      .frame({.maxWidth = infinity, .maxHeight = infinity})
      .background(RoundedRectangle(10).fill(Color::grayscale(0.1, 0.88)));
}

}  // namespace

namespace CutNoticeLayout {

platform::ScreenRect frame(platform::ScreenSize size, const platform::ScreenRect& visibleFrame) {
  // If the visible frame's midX is 720 and the size is 200 by 38, the panel's x is 620, and it
  // sits bottomMargin above the frame's bottom.
  return {visibleFrame.midX() - 0.5 * size.width, visibleFrame.minY() + bottomMargin, size.width, size.height};
}

}  // namespace CutNoticeLayout

std::shared_ptr<CutNoticeController> CutNoticeController::create(Dependencies dependencies) {
  return std::make_shared<CutNoticeController>(platform::Passkey<CutNoticeController>{}, std::move(dependencies));
}

CutNoticeController::CutNoticeController(platform::Passkey<CutNoticeController>, Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
  // Every dependency is used without a check later, so a missing one is refused at construction.
  if (!dependencies_.windows || !dependencies_.screens || !dependencies_.workspace || dependencies_.mainLoop.isNull())
    throw std::invalid_argument("CutNoticeController needs windows, screens, the workspace and the main loop");
}

CutNoticeController::~CutNoticeController() {
  // A pending timer would otherwise fire after the controller is gone.
  if (hideTimer_) hideTimer_->invalidate();
}

void CutNoticeController::show(const std::string& text) { show(text, defaultDuration); }

void CutNoticeController::show(const std::string& text, double seconds) {
  platform::assertMainThread("CutNoticeController::show");
  const Size labelSize = fittedSize(text);
  // A label of 120 by 18 points gives a panel of 156 by 38 points.
  const platform::ScreenSize size{labelSize.width + 2 * horizontalInset, labelSize.height + 2 * verticalInset};

  // The panel is made once and then reused. It ignores the mouse, so it never takes a click from
  // what lies beneath it.
  if (!panel_) {
    panel_ = dependencies_.windows->makeWindow(
        {.style = platform::Window::nonactivatingPanel, .level = platform::Window::statusLevel});
    panel_->setBackgroundColor(Color::clear);
    panel_->setIgnoresMouseEvents(true);
  }
  panel_->setContent([text] { return notice(text); });

  // The first screen is the main one here: this system has no other app's
  // key window to follow.
  const auto& screens = dependencies_.screens->screens();
  // With no screens reported, the frame is computed from an empty rectangle.
  const platform::ScreenRect visible = screens.empty() ? platform::ScreenRect{} : screens.front().visibleFrame;
  panel_->setFrame(CutNoticeLayout::frame(size, visible));
  panel_->setNeedsDisplay();

  // The opacity is restored in case an earlier hide() left the panel faded or fading.
  panel_->setAlpha(1);
  panel_->orderFront();

  // Each show() replaces the earlier timer, so the notice stays up for the full duration counted
  // from the latest call.
  if (hideTimer_) hideTimer_->invalidate();
  // The timer holds the controller weakly, so it does not keep the controller alive.
  hideTimer_ = dependencies_.mainLoop.addTimer(seconds, false, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->hide();
  });
}

void CutNoticeController::hide() {
  // The timer has fired or is being replaced, so it is only dropped here, not invalidated.
  hideTimer_.reset();
  if (!panel_) return;
  // With reduced motion on, the panel disappears at once without a fade.
  if (dependencies_.workspace->accessibilityDisplayShouldReduceMotion()) {
    panel_->orderOut();
    return;
  }
  panel_->animateAlpha(0, fadeDuration, [weak = std::weak_ptr<platform::Window>(panel_)] {
    // A notice shown meanwhile set the alpha back to 1 and stays up.
    if (const auto panel = weak.lock(); panel && panel->alpha() == 0) panel->orderOut();
  });
}

}  // namespace pommelbox
