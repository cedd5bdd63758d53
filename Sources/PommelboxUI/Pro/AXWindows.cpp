/*
 * Reads and writes window frames through Accessibility and converts screen rects between top-left
 * and Cocoa coordinates, using the first screen's height as the flip. The focused window comes
 * from the frontmost application's element, and both elements are held to `messagingTimeout`.
 * `activeWindowFrame` tries that window first and falls back to the system window list, read by
 * `visibleWindows` and chosen by `ActiveWindowPicker`.
 */
#include "PommelboxUI/Pro/AXWindows.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Log.h"

namespace pommelbox {

namespace {

using platform::AXUIElement;
using platform::PlistValue;
using platform::ScreenRect;

const platform::Logger& axWindowsLog() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "windows"};
  return logger;
}

// Null, non-numeric, NaN and infinite values all give none.
std::optional<double> finiteNumber(const PlistValue* value) {
  if (value == nullptr) return std::nullopt;
  const auto number = value->numberValue();
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

// All four of x, y, width and height must be present and finite; any one missing drops the whole
// bounds.
std::optional<ScreenRect> boundsOf(const PlistValue* value) {
  if (value == nullptr || value->dictionary() == nullptr) return std::nullopt;
  namespace wl = platform::window_list;
  const auto x = finiteNumber(value->member(wl::boundsX));
  const auto y = finiteNumber(value->member(wl::boundsY));
  const auto width = finiteNumber(value->member(wl::boundsWidth));
  const auto height = finiteNumber(value->member(wl::boundsHeight));
  if (!x || !y || !width || !height) return std::nullopt;
  return ScreenRect{*x, *y, *width, *height};
}

}  // namespace

AXWindows::AXWindows(std::shared_ptr<platform::Workspace> workspace,
                     std::shared_ptr<platform::Accessibility> accessibility, std::shared_ptr<platform::Screens> screens)
    : workspace_(std::move(workspace)), accessibility_(std::move(accessibility)), screens_(std::move(screens)) {}

bool AXWindows::isProcessTrusted() const { return accessibility_->isProcessTrusted(); }

std::optional<AXUIElement> AXWindows::focusedWindow() const {
  const auto front = workspace_->frontmostApplication();
  if (!front) return std::nullopt;
  AXUIElement app = accessibility_->applicationElement(front->processIdentifier);
  // The time-out is set before the first message to the application element.
  app.setMessagingTimeout(messagingTimeout);
  const platform::AXResult focused = app.attribute(platform::ax::focusedWindow);
  if (const AXUIElement* window = focused.element()) {
    // The window's own messages are held to the same time-out.
    AXUIElement held = *window;
    held.setMessagingTimeout(messagingTimeout);
    return held;
  }
  // A failed lookup is logged at debug level with the bundle identifier, or "?" when there is
  // none, and the AX error code.
  axWindowsLog().debug("focused window of {} failed: AXError {}", {platform::pub(front->bundleIdentifier.value_or("?")),
                                                                   platform::pub(static_cast<int>(focused.error()))});
  return std::nullopt;
}

std::optional<ScreenRect> AXWindows::frame(const AXUIElement& window) const {
  const auto position = window.attribute(platform::ax::position);
  const auto size = window.attribute(platform::ax::size);
  // Both attributes must be read and decoded as a point and a size; otherwise there is no frame.
  if (!position.ok() || !size.ok()) return std::nullopt;
  const auto origin = position.value()->point();
  const auto extent = size.value()->size();
  if (!origin || !extent) return std::nullopt;
  return ScreenRect{origin->x, origin->y, extent->width, extent->height};
}

void AXWindows::setFrame(const ScreenRect& frame, const AXUIElement& window) const {
  // Size is written on both sides of the position; each result is ignored, so a refused write
  // leaves whichever attributes took.
  const platform::AXSize size{frame.width, frame.height};
  (void)window.setAttribute(platform::ax::size, size);
  (void)window.setAttribute(platform::ax::position, platform::AXPoint{frame.x, frame.y});
  (void)window.setAttribute(platform::ax::size, size);
}

std::optional<ScreenRect> AXWindows::activeWindowFrame() const {
  // Accessibility is tried first; if it gives no window or no frame, the window list is used for
  // the frontmost application's process.
  if (const auto window = focusedWindow()) {
    if (const auto frame = this->frame(*window)) return frame;
  }
  const auto front = workspace_->frontmostApplication();
  if (!front) return std::nullopt;
  const auto list = accessibility_->copyWindowListInfo(windowListOptions);
  if (!list) return std::nullopt;
  const auto windows = visibleWindows(*list);
  if (!windows) return std::nullopt;
  return ActiveWindowPicker::frame(front->processIdentifier, *windows, minimumSide);
}

ScreenRect AXWindows::toCocoa(const ScreenRect& rect) const {
  const auto& screens = screens_->screens();
  // With no screens the height is 0, so y becomes minus the rect's bottom edge.
  const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height;
  // For example, with a first screen 900 high, a top-left rect at y 100 with height 200 has maxY
  // 300 and becomes Cocoa y 600; `standardized` makes negative sizes count the same.
  return {rect.x, primaryHeight - rect.standardized().maxY(), rect.width, rect.height};
}

std::vector<ScreenRect> AXWindows::screenRects() const {
  const auto& screens = screens_->screens();
  if (screens.empty()) return {};
  // The first screen's height flips every visible frame, with the same formula as `toCocoa`.
  const double primaryHeight = screens.front().frame.height;
  std::vector<ScreenRect> rects;
  rects.reserve(screens.size());
  for (const platform::Screen& screen : screens) {
    const ScreenRect& visible = screen.visibleFrame;
    // For example, a visible frame at y 0 with height 875 on a 900-high first screen has maxY 875
    // and becomes top-left y 25.
    rects.push_back({visible.x, primaryHeight - visible.maxY(), visible.width, visible.height});
  }
  // Screens are ordered left to right; a stable sort keeps screens with equal x in the platform's
  // order.
  std::stable_sort(rects.begin(), rects.end(), [](const ScreenRect& a, const ScreenRect& b) { return a.x < b.x; });
  return rects;
}

std::optional<std::vector<VisibleWindow>> AXWindows::visibleWindows(const PlistValue::Array& list) {
  namespace wl = platform::window_list;
  std::vector<VisibleWindow> windows;
  for (const PlistValue& entry : list) {
    // One entry that is not a dictionary makes the whole list unusable.
    if (entry.dictionary() == nullptr) return std::nullopt;
    const PlistValue* pid = entry.member(wl::ownerPID);
    const PlistValue* layer = entry.member(wl::layer);
    const auto pidNumber = pid != nullptr ? pid->integerValue() : std::nullopt;
    const auto layerNumber = layer != nullptr ? layer->integerValue() : std::nullopt;
    const auto bounds = boundsOf(entry.member(wl::bounds));
    // Entries lacking a pid or layer in range, or usable bounds, are skipped rather than failing
    // the list.
    if (!pidNumber || *pidNumber < INT32_MIN || *pidNumber > INT32_MAX) continue;
    if (!layerNumber || *layerNumber < INT_MIN || *layerNumber > INT_MAX || !bounds) continue;
    const PlistValue* alpha = entry.member(wl::alpha);
    const auto alphaNumber = alpha != nullptr ? alpha->realValue() : std::nullopt;
    windows.push_back({static_cast<std::int32_t>(*pidNumber), static_cast<int>(*layerNumber),
                       alphaNumber && !std::isnan(*alphaNumber) ? *alphaNumber : 1.0, *bounds});
  }
  return windows;
}

}  // namespace pommelbox
