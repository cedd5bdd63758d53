/*
 * Owns a listen-only event tap and feeds what it sees to a TypoCorrector. start checks both
 * permissions and installs the tap with receive as its callback; receive turns key presses into
 * corrector input and clicks or the loss of the tap into resets; stop removes the tap. Every stop
 * also resets the corrector, so no half-typed word survives a restart.
 */
#include "PommelboxCore/Typo/TypoCorrectionTap.h"

#include <algorithm>
#include <string>

#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Taps/Permissions.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"
#include "PommelboxCore/Typo/TypoCorrector.h"

namespace pommelbox {

using platform::EventType;

TypoCorrectionTap::TypoCorrectionTap(std::shared_ptr<TypoCorrector> corrector,
                                     std::shared_ptr<platform::EventSystem> events,
                                     std::shared_ptr<platform::Accessibility> accessibility)
    : corrector_(std::move(corrector)), accessibility_(std::move(accessibility)), tap_(std::move(events)) {}

TypoCorrectionTap::~TypoCorrectionTap() { stop(); }

bool TypoCorrectionTap::start() {
  if (isRunning()) return true;
  // Permissions are checked first, so no tap is attempted without them.
  if (!Permissions::accessibilityGranted(*accessibility_) || !Permissions::inputMonitoringGranted(tap_.system())) {
    return false;
  }
  // The port's callback reaches the tap through a plain pointer: stop(),
  // which the destructor calls, takes the tap out before the object dies.
  const auto outcome = tap_.install(platform::TapOptions::listenOnly, eventMask,
                                    [this](EventType type, platform::Event& event) { return receive(type, event); });
  // Any install outcome other than installed is reported to the caller as failure.
  return outcome == TapInstallation::Outcome::installed;
}

void TypoCorrectionTap::stop() {
  tap_.remove();
  // Runs even when nothing was installed, so a stop after a failed start still clears the
  // corrector.
  corrector_->reset();
}

platform::TapResult TypoCorrectionTap::receive(EventType type, platform::Event& event) {
  switch (type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown: corrector_->reset(); break;
    case EventType::tapDisabledByTimeout:
    case EventType::tapDisabledByUserInput: {
      // The corrector is reset whether or not enabling worked, since key presses were missed while
      // the tap was off.
      const bool enabled = tap_.enableAgain();
      corrector_->reset();
      if (enabled) break;
      stop();
      if (onStopped) onStopped();
      break;
    }
    case EventType::keyDown: {
      // Events carrying the program's own marker are its replacement typing; passing them on would
      // count them as the user's keys.
      if (event.integerField(platform::EventField::eventSourceUserData) == SyntheticEvents::marker()) break;
      const auto keyCode = static_cast<std::uint16_t>(event.integerField(platform::EventField::keyboardKeycode));
      // Only the first maxTextUnits units are kept, which bounds the fixed stack buffer below.
      const std::u16string_view units = std::u16string_view(event.unicodeString()).substr(0, maxTextUnits);
      // Keys type ASCII nearly always; those few units become text without
      // a trip through the Unicode converter (and without allocating).
      if (std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x80; })) {
        char ascii[maxTextUnits];
        for (std::size_t i = 0; i < units.size(); ++i) ascii[i] = static_cast<char>(units[i]);
        corrector_->handle(keyCode, event.flags(), std::string_view(ascii, units.size()));
      } else {
        corrector_->handle(keyCode, event.flags(), platform::unicode::fromUtf16(units));
      }
      break;
    }
    default: break;
  }
  // Listen-only: every event is passed on unchanged, including the ones ignored above.
  return platform::TapResult::pass;
}

}  // namespace pommelbox
