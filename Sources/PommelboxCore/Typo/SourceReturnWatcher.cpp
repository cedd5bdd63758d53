/*
 * Watches key-downs through a listen-only tap and, when the user ends input with Return, Enter or
 * an Escape that does not cancel a conversion, selects a remembered source again. start records
 * the source, re-arms a time-out that stops everything, and installs the tap if it is not in
 * place; receive tracks whether Space began a conversion; finish stops the watcher and selects the
 * source after returnDelay. Every event passes on unchanged.
 */
#include "PommelboxCore/Typo/SourceReturnWatcher.h"

#include <stdexcept>
#include <utility>

#include "Platform/Events/EventSystem.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Taps/Permissions.h"
#include "PommelboxCore/Typo/TypoKeyMapper.h"

namespace pommelbox {

namespace {}  // namespace

std::shared_ptr<SourceReturnWatcher> SourceReturnWatcher::create(Dependencies dependencies) {
  return std::make_shared<SourceReturnWatcher>(std::move(dependencies));
}

SourceReturnWatcher::SourceReturnWatcher(Dependencies dependencies)
    : deps_(std::move(dependencies)), tap_(deps_.events) {
  if (!deps_.events || !deps_.sources || deps_.mainQueue.isNull()) {
    throw std::invalid_argument("SourceReturnWatcher needs events, sources and the main queue");
  }
}

SourceReturnWatcher::~SourceReturnWatcher() { stop(); }

bool SourceReturnWatcher::start(const std::string& returnTo, double timeout) {
  returnID_ = returnTo;
  // Each start cancels the pending time-out and arms a new one, so calling start again extends the
  // watch.
  if (timeout_) timeout_->cancel();
  timeout_ = platform::WorkItem::make([weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->stop();
  });
  deps_.mainQueue.asyncAfter(timeout, timeout_);
  // An installed tap is kept; only the return target and the time-out change.
  if (tap_.isInstalled()) return true;
  // Without Input Monitoring no tap is installed and start answers false, while the return target
  // and time-out stay set.
  if (!Permissions::inputMonitoringGranted(*deps_.events)) return false;
  // The port's callback reaches the watcher through a plain pointer: stop(),
  // which the destructor calls, takes the tap out before the object dies.
  const auto outcome =
      tap_.install(platform::TapOptions::listenOnly, platform::maskBit(platform::EventType::keyDown),
                   [this](platform::EventType type, platform::Event& event) { return receive(type, event); });
  return outcome == TapInstallation::Outcome::installed;
}

void SourceReturnWatcher::stop() {
  if (timeout_) timeout_->cancel();
  timeout_.reset();
  tap_.remove();
  returnID_.reset();
  // With returnID_ cleared, finish does nothing until start runs again.
  converting_ = false;
}

platform::TapResult SourceReturnWatcher::receive(platform::EventType type, platform::Event& event) {
  // A tap the system disabled ends the watch rather than being re-enabled.
  if (type == platform::EventType::tapDisabledByTimeout || type == platform::EventType::tapDisabledByUserInput) {
    stop();
    return platform::TapResult::pass;
  }
  if (type != platform::EventType::keyDown) return platform::TapResult::pass;
  const auto keyCode = static_cast<std::uint16_t>(event.integerField(platform::EventField::keyboardKeycode));
  // Space marks a conversion in progress, so the next Escape only cancels it, and a letter key
  // clears the mark; Escape with no conversion, Return and Enter finish.
  if (keyCode == platform::keys::space) {
    converting_ = true;
  } else if (keyCode == platform::keys::escape) {
    if (converting_) {
      converting_ = false;
    } else {
      finish();
    }
  } else if (keyCode == platform::keys::returnKey || keyCode == platform::keys::enter) {
    finish();
  } else if (TypoKeyMapper::isLetterKey(keyCode)) {
    converting_ = false;
  }
  return platform::TapResult::pass;
}

void SourceReturnWatcher::finish() {
  // Nothing to return to after a stop or a time-out.
  if (!returnID_) return;
  // The id is copied out because stop clears returnID_.
  const std::string id = *returnID_;
  stop();
  deps_.mainQueue.asyncAfter(returnDelay, [weak = weak_from_this(), id] {
    // Nobody waits for the return: a failed one leaves the user where they are.
    if (const auto self = weak.lock()) static_cast<void>(self->deps_.sources->select(id));
  });
}

}  // namespace pommelbox
