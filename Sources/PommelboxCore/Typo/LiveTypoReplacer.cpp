/*
 * Turns a TypoSession replacement into synthetic key events and drives the input-source switches
 * around them. apply either posts Deletes, text and Space at once, or hands off to replay. replay
 * selects the target source and polls through waitForSwitch on the main queue before finishReplay
 * types. Both paths end in switchSoon, which later selects the source to keep typing in and, for a
 * Korean input method, may call reengage to move the focus away and back. replaying_ is set from
 * the select until finishReplay, so a second replay is refused meanwhile.
 */
#include "PommelboxCore/Typo/LiveTypoReplacer.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"
#include "PommelboxCore/Typo/TypoKeyMapper.h"

namespace pommelbox {

namespace {

constexpr std::string_view plainLayoutPrefix = "com.apple.keylayout.";

}  // namespace

std::shared_ptr<LiveTypoReplacer> LiveTypoReplacer::create(Dependencies dependencies) {
  return std::make_shared<LiveTypoReplacer>(std::move(dependencies));
}

LiveTypoReplacer::LiveTypoReplacer(Dependencies dependencies)
    : deps_(std::move(dependencies)), lastKeyAt_([] { return 0.0; }) {
  // Workspace and defaults may be null, but these four are used later without checks, so
  // construction fails without them.
  if (!deps_.events || !deps_.accessibility || !deps_.sources || deps_.mainQueue.isNull()) {
    throw std::invalid_argument("LiveTypoReplacer needs events, Accessibility, sources and the main queue");
  }
  // An empty clock falls back to the system uptime, the time base that lastKeyAt_ is compared
  // against.
  if (!deps_.clock) deps_.clock = platform::systemUptime;
}

double LiveTypoReplacer::now() const { return deps_.clock(); }

bool LiveTypoReplacer::reengageEnabled() const {
  if (!deps_.defaults) return true;
  // A missing defaults domain and a value that is not a boolean both leave re-engaging on.
  return deps_.defaults->boolOnly(reengageDefaultsKey).value_or(true);
}

bool LiveTypoReplacer::canPost() const { return deps_.accessibility->isProcessTrusted(); }

void LiveTypoReplacer::press(std::uint16_t keyCode) {
  // Each press posts a key-down and then a key-up from one HID-state source; an event that cannot
  // be created is skipped, so a press may post only one half or nothing.
  const auto source = deps_.events->createSource(platform::EventSourceStateID::hidSystem);
  for (const bool down : {true, false}) {
    auto event = deps_.events->createKeyboardEvent(&source, keyCode, down);
    if (!event) continue;
    event->setIntegerField(platform::EventField::eventSourceUserData, SyntheticEvents::marker());
    deps_.events->post(platform::TapLocation::annotatedSession, *event);
  }
}

void LiveTypoReplacer::pressTimes(std::uint16_t keyCode, int count) {
  for (int i = 0; i < count; ++i) press(keyCode);
}

void LiveTypoReplacer::postText(std::string_view text) {
  const auto source = deps_.events->createSource(platform::EventSourceStateID::hidSystem);
  // The whole text rides on one key-down/key-up pair with key code 0 carrying the UTF-16 string,
  // so a word of any length takes one press rather than one per character.
  const std::u16string units = platform::unicode::toUtf16(text);
  for (const bool down : {true, false}) {
    auto event = deps_.events->createKeyboardEvent(&source, 0, down);
    if (!event) continue;
    event->setUnicodeString(units);
    event->setIntegerField(platform::EventField::eventSourceUserData, SyntheticEvents::marker());
    deps_.events->post(platform::TapLocation::annotatedSession, *event);
  }
}

bool LiveTypoReplacer::erase(int count) {
  // erase(0) or erase(-2) posts nothing and returns false.
  if (count <= 0 || !canPost()) return false;
  pressTimes(platform::keys::deleteKey, count);
  return true;
}

bool LiveTypoReplacer::apply(const TypoSession::Replacement& replacement, ReplayFinished finished) {
  // A replacement with a replay target goes its own way and checks trust there.
  if (replacement.replayInto) return replay(replacement, std::move(finished));
  if (!canPost()) return false;
  std::string_view text = replacement.text;
  // A trailing space is split off and sent as a real Space press after the text: "dog " posts the
  // Deletes, then "dog" as Unicode, then Space.
  const bool space = text.ends_with(' ');
  if (space) text.remove_suffix(1);
  // deleteCount is pressed as given; zero or a negative count presses nothing.
  pressTimes(platform::keys::deleteKey, replacement.deleteCount);
  if (!text.empty()) postText(text);
  if (space) press(platform::keys::space);
  switchSoon(replacement.switchTo);
  return true;
}

bool LiveTypoReplacer::replay(const TypoSession::Replacement& replacement, ReplayFinished finished) {
  // A second replay while one is waiting is refused, as is any replay without trust.
  if (replaying_ || !canPost()) return false;
  // Every key must map to a US letter key before anything is posted, so one unmappable character
  // rejects the whole replay with nothing typed.
  if (replacement.keys.empty()) return false;
  for (const char c : replacement.keys) {
    if (!TypoKeyMapper::letterKeyCode(c)) return false;
  }
  const std::string& target = *replacement.replayInto;

  bool erasedEarly = false;
  const std::optional<std::string> current = deps_.sources->currentID();
  // From any other current source, or none, the Deletes wait until finishReplay, after the switch.
  if (current && current->starts_with(plainLayoutPrefix)) {
    // A plain layout would type the replayed keys as letters if they came
    // before the switch; the word goes first, while this layout still has
    // the caret.
    const auto enabled = deps_.sources->enabledKeyboardSources();
    // The target must be enabled before the word is erased; otherwise the replay stops here with
    // the screen untouched.
    const bool targetEnabled =
        std::any_of(enabled.begin(), enabled.end(), [&](const InputSourceInfo& s) { return s.id == target; });
    if (!targetEnabled) return false;
    pressTimes(platform::keys::deleteKey, replacement.deleteCount);
    erasedEarly = true;
  }

  // A failed select after an early erase types the word back, since nothing else will.
  if (deps_.sources->select(target) != SelectResult::selected()) {
    if (erasedEarly) typeBack(replacement);
    return false;
  }
  // replaying_ stays set until the wait's callback reaches finishReplay, on success and on
  // time-out alike.
  replaying_ = true;
  const double startedAt = now();
  // The deadline is replayWait after the start: 0.4 s at one poll every 0.02 s gives about twenty
  // checks before giving up.
  waitForSwitch(
      target, startedAt + replayWait,
      [weak = weak_from_this(), replacement, erasedEarly, startedAt, finished = std::move(finished)](bool switched) {
        if (const auto self = weak.lock()) {
          self->finishReplay(replacement, erasedEarly, startedAt, switched, finished);
        }
      });
  return true;
}

void LiveTypoReplacer::finishReplay(const TypoSession::Replacement& replacement, bool erasedEarly, double startedAt,
                                    bool switched, const ReplayFinished& finished) {
  replaying_ = false;
  // A key the user typed meanwhile moved the caret: the Deletes would take
  // the newest characters instead of the word.
  const bool typedMeanwhile = lastKeyAt_() > startedAt;
  if (!switched || typedMeanwhile) {
    if (erasedEarly) typeBack(replacement);
    if (finished) finished(false);
    return;
  }
  // Without an early erase, the Deletes go now, with the target source current.
  if (!erasedEarly) pressTimes(platform::keys::deleteKey, replacement.deleteCount);
  // Every key was checked in replay, so each mapping here holds a value.
  for (const char c : replacement.keys) press(*TypoKeyMapper::letterKeyCode(c));
  if (!replacement.text.empty()) postText(replacement.text);
  // Unlike apply, the space comes from appendSpace and the text is posted whole.
  if (replacement.appendSpace) press(platform::keys::space);
  switchSoon(replacement.switchTo);
  if (finished) finished(true);
}

// Only a Typed expectation carries text to restore; any other kind of expectation types nothing
// back.
void LiveTypoReplacer::typeBack(const TypoSession::Replacement& replacement) {
  // What was erased is what the screen showed: the typed word and its
  // boundary.
  if (const auto* typed = std::get_if<ScreenExpectation::Typed>(&replacement.expectation.value)) {
    if (!typed->text.empty()) postText(typed->text);
  }
}

// Answers true at once when the target is current and false once the deadline has passed;
// otherwise it checks again pollInterval later. The current source is tested before the deadline,
// so a switch seen on the last poll still counts.
void LiveTypoReplacer::waitForSwitch(std::string target, double deadline, std::function<void(bool)> done) {
  if (deps_.sources->currentID() == target) {
    done(true);
    return;
  }
  if (now() > deadline) {
    done(false);
    return;
  }
  // target and done are moved along each hop, so the one callback travels down the chain and is
  // called once, unless the replacer is gone first.
  deps_.mainQueue.asyncAfter(
      pollInterval, [weak = weak_from_this(), target = std::move(target), deadline, done = std::move(done)]() mutable {
        if (const auto self = weak.lock()) self->waitForSwitch(std::move(target), deadline, std::move(done));
      });
}

void LiveTypoReplacer::switchSoon(const std::optional<std::string>& id) {
  if (!id) return;
  const double startedAt = now();
  std::optional<platform::RunningApplication> front;
  // The front application is noted now, before any focus change, so reengage can check that the
  // same one is still in front.
  if (deps_.workspace) front = deps_.workspace->frontmostApplication();
  deps_.mainQueue.asyncAfter(switchDelay, [weak = weak_from_this(), id = *id, front, startedAt] {
    const auto self = weak.lock();
    if (!self) return;
    // Nobody waits for this switch: a failed one leaves the user where they are.
    static_cast<void>(self->deps_.sources->select(id));
    // Re-engaging needs a noted front application, the setting on and an id starting with the
    // Korean input-method prefix; the switch is then awaited for up to reengageWait, 1 s.
    if (!front || !self->reengageEnabled() || !id.starts_with(koreanInputMethodPrefix)) return;
    self->waitForSwitch(id, self->now() + reengageWait, [weak, front = *front, startedAt](bool switched) {
      const auto replacer = weak.lock();
      // startedAt is when switchSoon was called, so a real key pressed any time since then cancels
      // the move in reengage.
      if (replacer && switched) replacer->reengage(front, startedAt);
    });
  });
}

// Some applications keep talking to the input method that had the focus
// before a switch; moving the focus to this program and back makes them
// take up the new one.
void LiveTypoReplacer::reengage(const platform::RunningApplication& front, double startedAt) {
  if (lastKeyAt_() > startedAt) return;
  const platform::Workspace& workspace = *deps_.workspace;
  const platform::RunningApplication self = workspace.currentApplication();
  const auto now = workspace.frontmostApplication();
  // The front application must still be the one noted in switchSoon, and must not be this program
  // itself.
  if (!now || now->processIdentifier != front.processIdentifier) return;
  if (front.processIdentifier == self.processIdentifier) return;
  // This program comes to the front; at reactivateDelay (0.06 s) it is activated again if the
  // other application is still in front, and at returnDelay (0.12 s) the noted application is
  // brought back only if this program is in front.
  self.activate({.ignoringOtherApps = true});
  deps_.mainQueue.asyncAfter(reactivateDelay, [weak = weak_from_this(), front, self] {
    const auto replacer = weak.lock();
    if (!replacer) return;
    const auto current = replacer->deps_.workspace->frontmostApplication();
    if (current && current->processIdentifier == front.processIdentifier) self.activate({.ignoringOtherApps = true});
  });
  // Each delayed step checks the frontmost process first, so a user who moved to a third
  // application in between is left there.
  deps_.mainQueue.asyncAfter(returnDelay, [weak = weak_from_this(), front, self] {
    const auto replacer = weak.lock();
    if (!replacer) return;
    const auto current = replacer->deps_.workspace->frontmostApplication();
    if (current && current->processIdentifier == self.processIdentifier) front.activate();
  });
}

}  // namespace pommelbox
