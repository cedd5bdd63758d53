/*
 * Installs the active key tap once Accessibility trust is confirmed, then offers every key-down
 * and key-up to onInput, which may swallow it. Keys that pass lose the modifier bits in stripped_.
 * start() reports failure by throwing, and logs through logFailure, which stays quiet when a retry
 * fails for the same reason as before. A successful start clears that reason. When the system
 * disables the tap, receive() enables it again and tells onDisabled whether that worked.
 */
#include "PommelboxCore/Taps/ActiveTap.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Log.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"

namespace pommelbox {

using platform::EventType;

namespace {

const platform::Logger& logger() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "ActiveTap"};
  return log;
}

}  // namespace

const char* ActiveTap::Failure::what() const noexcept {
  return value == Case::accessibilityMissing ? "the process is not trusted for Accessibility"
                                             : "the active event tap could not be created";
}

ActiveTap::ActiveTap(std::shared_ptr<platform::EventSystem> system,
                     std::shared_ptr<platform::Accessibility> accessibility)
    : accessibility_(std::move(accessibility)), tap_(std::move(system)) {}

ActiveTap::~ActiveTap() { stop(); }

void ActiveTap::start() {
  // Starting while installed does nothing and does not log.
  if (tap_.isInstalled()) return;
  if (!accessibility_->isProcessTrusted()) {
    logFailure("accessibility not trusted (AXIsProcessTrusted=false)");
    throw Failure(Failure::Case::accessibilityMissing);
  }
  switch (tap_.install(platform::TapOptions::active, eventMask,
                       [this](EventType type, platform::Event& event) { return receive(type, event); })) {
    case TapInstallation::Outcome::installed: break;
    case TapInstallation::Outcome::tapRefused:
      // The Input Monitoring state goes into the reason, so the log shows whether that permission
      // was missing when the system refused the tap.
      logFailure(std::string("CGEvent.tapCreate returned nil (inputMonitoring=") +
                 (tap_.system().preflightListenEventAccess() ? "true" : "false") + ")");
      throw Failure(Failure::Case::creationFailed);
    case TapInstallation::Outcome::noRunLoopSource:
      logFailure("could not create run loop source");
      throw Failure(Failure::Case::creationFailed);
  }
  if (lastFailureReason_) logger().info("ActiveTap started after a failure");
  lastFailureReason_.reset();
}

void ActiveTap::stop() { tap_.remove(); }

void ActiveTap::logFailure(const std::string& reason) {
  // The same reason as the last one logged is not logged again, so a retry loop adds no lines.
  if (lastFailureReason_ == reason) return;
  lastFailureReason_ = reason;
  logger().error("ActiveTap start failed: {}", {platform::pub(reason)});
}

platform::TapResult ActiveTap::receive(EventType type, platform::Event& event) {
  switch (type) {
    case EventType::keyDown:
    case EventType::keyUp: {
      // An event carrying this process's marker is flagged as synthetic, so the shortcut logic can
      // tell keys this program posted from the user's.
      const ShortcutInput input{
          type == EventType::keyDown ? ShortcutInput::Kind::keyDown : ShortcutInput::Kind::keyUp,
          static_cast<std::uint16_t>(event.integerField(platform::EventField::keyboardKeycode)),
          event.flags(),
          event.integerField(platform::EventField::keyboardAutorepeat) != 0,
          event.integerField(platform::EventField::eventSourceUserData) == SyntheticEvents::marker(),
      };
      if (onInput && onInput(input)) return platform::TapResult::drop;
      // Only events that onInput let through are changed; with an empty set the flags stay
      // untouched.
      if (!stripped_.empty()) event.setFlags(pommelbox::strippedFlags(event.flags(), stripped_));
      return platform::TapResult::pass;
    }
    case EventType::tapDisabledByTimeout:
    case EventType::tapDisabledByUserInput: {
      // After a timeout or user input disabled the tap, it is re-enabled at once, and the owner
      // learns whether it runs again.
      const bool enabled = tap_.enableAgain();
      if (onDisabled) onDisabled(enabled);
      return platform::TapResult::pass;
    }
    default: return platform::TapResult::pass;
  }
}

}  // namespace pommelbox
