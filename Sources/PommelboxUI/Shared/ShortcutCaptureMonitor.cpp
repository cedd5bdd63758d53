/*
 * Records one shortcut from the app's own key-down events through a local monitor. Each press goes
 * to the callback as a key with its held modifiers, or as none for a bare Escape.
 */
#include "PommelboxUI/Shared/ShortcutCaptureMonitor.h"

#include "Platform/Events/KeyCodes.h"
#include "PommelboxCore/Keys/ModifierKey.h"

namespace pommelbox {

ShortcutCaptureMonitor::ShortcutCaptureMonitor(std::shared_ptr<platform::EventMonitors> monitors)
    : monitors_(std::move(monitors)) {}

ShortcutCaptureMonitor::~ShortcutCaptureMonitor() { stop(); }

void ShortcutCaptureMonitor::start(Callback onCapture) {
  // Stopping first makes a second start replace the earlier monitor instead of adding another.
  stop();
  token_ = monitors_->addLocalMonitor(
      platform::maskBit(platform::EventType::keyDown),
      [onCapture = std::move(onCapture)](const platform::AppEvent& event) -> std::optional<platform::AppEvent> {
        // Auto-repeats are swallowed without reaching the callback.
        if (event.isARepeat) return std::nullopt;
        const ModifierSet held = heldFromFlags(event.modifierFlags);
        // Escape with any modifier held, such as Shift-Escape, is captured as a key rather than
        // treated as a cancel.
        if (event.keyCode == platform::keys::escape && held.empty()) {
          onCapture(std::nullopt);
        } else {
          onCapture(ShortcutKey{event.keyCode, held});
        }
        // Returning none consumes the event, so the recorded press never reaches the focused
        // control.
        return std::nullopt;
      });
}

void ShortcutCaptureMonitor::stop() {
  // token_ is empty when the monitor was never started or is already stopped, so stop can be
  // called repeatedly.
  if (token_) monitors_->removeMonitor(*token_);
  token_.reset();
}

}  // namespace pommelbox
