/*
 * Rewrites, swallows or passes each event the Windows keys tap receives. receive sorts events by
 * type: mouse presses cancel the Hanja tracker, flag changes feed it and can bring a pending Force
 * Quit forward, and key events go through receiveKey. receiveKey first handles the two commands it
 * performs itself, Option+F4 and Control+Shift+Escape, then picks a translation and records it in
 * translator_ so the key's release is rewritten to match its press. context_, translator_, hanja_
 * and pendingForceQuit_ are shared by the callback and the jobs queued on the main queue.
 */
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"

#include <algorithm>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Engine/TextEditingProbing.h"
#include "PommelboxCore/Taps/GuestKeySending.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"
#include "PommelboxCore/WindowsKeys/FocusProbes.h"
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"
#include "PommelboxCore/WindowsKeys/WindowCloser.h"

namespace pommelbox {

using platform::EventField;
using platform::EventType;
using platform::TapResult;
namespace Map = WindowsKeysMap;

namespace {

// Ties the header's numeric mask to the six event types it must contain; a change to either side
// stops the build.
static_assert(WindowsKeysTap::eventMask ==
              (platform::maskBit(EventType::keyDown) | platform::maskBit(EventType::keyUp) |
               platform::maskBit(EventType::flagsChanged) | platform::maskBit(EventType::leftMouseDown) |
               platform::maskBit(EventType::rightMouseDown) | platform::maskBit(EventType::otherMouseDown)));

// The field is read as a wide integer and narrowed to the 16-bit codes the map and the translator
// use.
std::uint16_t keyCodeOf(const platform::Event& event) {
  return static_cast<std::uint16_t>(event.integerField(EventField::keyboardKeycode));
}

// Events the app posts itself carry the synthetic marker, so the tap can tell them apart and never
// rewrites its own output again.
bool isOwn(const platform::Event& event) {
  return event.integerField(EventField::eventSourceUserData) == SyntheticEvents::marker();
}

}  // namespace

WindowsKeysTap::WindowsKeysTap(std::shared_ptr<platform::EventSystem> system,
                               std::shared_ptr<platform::Accessibility> accessibility,
                               platform::WeakDispatchQueue mainQueue)
    : accessibility_(std::move(accessibility)), mainQueue_(mainQueue), tap_(std::move(system)) {}

WindowsKeysTap::~WindowsKeysTap() { stop(); }

// The context is stored before any other check, so a call that fails still leaves the newest
// context in place; an installed tap is kept as it is rather than installed again.
bool WindowsKeysTap::start(const WindowsKeysContext& context) {
  store(context);
  if (tap_.isInstalled()) return true;
  if (!accessibility_->isProcessTrusted()) return false;
  // The callback holds a raw this; the destructor calls stop, which removes the tap before the
  // members it reads are destroyed.
  return tap_.install(platform::TapOptions::active, eventMask, [this](EventType type, platform::Event& event) {
    return receive(type, event);
  }) == TapInstallation::Outcome::installed;
}

void WindowsKeysTap::update(const WindowsKeysContext& context) { store(context); }

void WindowsKeysTap::store(const WindowsKeysContext& context) {
  context_ = context;
  // Custom outputs are kept only for the Control shortcuts; receiveKey looks them up without
  // checking this again.
  std::erase_if(context_.customOutputs, [](const auto& entry) { return !isRemappable(entry.first); });
}

void WindowsKeysTap::stop() {
  tap_.remove();
  // Held and swallowed keys are forgotten, so a later start never rewrites the release of a press
  // it did not see.
  translator_.reset();
}

TapResult WindowsKeysTap::receive(EventType type, platform::Event& event) {
  switch (type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    // A click ends any lone modifier tap, so the Hanja key is not sent.
    case EventType::otherMouseDown: hanja_.cancel(); return TapResult::pass;
    case EventType::flagsChanged: handleFlagsChanged(event); return TapResult::pass;
    case EventType::tapDisabledByTimeout:
    // The result of enableAgain decides whether the tap keeps its state or stops.
    case EventType::tapDisabledByUserInput: handleDisabled(tap_.enableAgain()); return TapResult::pass;
    case EventType::keyDown: return receiveKey(true, event);
    case EventType::keyUp: return receiveKey(false, event);
    default: return TapResult::pass;
  }
}

void WindowsKeysTap::handleDisabled(bool reenabled) {
  hanja_.cancel();
  // A tap that runs again keeps what it remembers: the releases of keys it
  // rewrote to another key (Home, Control+Y, F2) must still be rewritten.
  if (reenabled) return;
  // stop never calls onStopped, so the notice is sent here, after the tap is gone.
  stop();
  if (onStopped) onStopped();
}

TapResult WindowsKeysTap::receiveKey(bool down, platform::Event& event) {
  // A key pressed during a modifier tap means the modifier was not alone, so Hanja tracking ends.
  if (down) hanja_.cancel();
  const std::uint16_t keyCode = keyCodeOf(event);
  const std::uint64_t flags = event.flags();
  // An own event skips both command checks below and then passes unchanged.
  const bool own = isOwn(event);

  if (windowCloser && !own && keyCode == platform::keys::f4) {
    if (down) {
      // Further presses of F4 before its release, auto-repeat included, are dropped like the first
      // one.
      if (translator_.isSwallowed(platform::keys::f4)) return TapResult::drop;
      if (Map::isOptionOnly(flags) && !context_.remoteKind && !context_.isDisabled(WindowsShortcut::closeWindow)) {
        translator_.swallow(platform::keys::f4);
        windowCloser->closeFrontWindow(context_.quitOnLastWindow);
        return TapResult::drop;
      }
    } else if (translator_.unswallow(platform::keys::f4)) {
      return TapResult::drop;
    }
  }

  if (forceQuitOpener && !own && keyCode == platform::keys::escape) {
    if (down) {
      if (translator_.swallowedEsc) return TapResult::drop;
      // Only when Control and Shift are the only modifiers held, no remote app is in front, and
      // the shortcut is switched on.
      if (Map::isControlShiftOnly(flags) && !context_.remoteKind && !context_.isDisabled(WindowsShortcut::forceQuit)) {
        translator_.swallowedEsc = true;
        // The press and its release are both swallowed, and the job opens Force Quit after
        // forceQuitDelay unless releasing the modifiers brings it forward.
        pendingForceQuit_ = true;
        scheduleForceQuit(forceQuitDelay);
        return TapResult::drop;
      }
    } else if (translator_.swallowedEsc) {
      translator_.swallowedEsc = false;
      return TapResult::drop;
    }
  }

  if (own) return TapResult::pass;

  // Records the press with its original flags, then rewrites the event in place; the event still
  // passes.
  const auto apply = [&](const Map::Translation& t) {
    translator_.hold(keyCode, {t, flags});
    event.setIntegerField(EventField::keyboardKeycode, t.keyCode);
    event.setFlags(t.flags);
    return TapResult::pass;
  };
  // Forgets any earlier rewrite of this key, so its release goes out unchanged just like its
  // press.
  const auto removeAndPass = [&] {
    translator_.release(keyCode);
    return TapResult::pass;
  };

  if (!down) {
    // The release is rewritten from what the press became, with the flags present now, so it
    // matches even when the modifiers were let go first. A key with no entry passes unchanged.
    if (const auto entry = translator_.release(keyCode)) {
      const Map::Translation t = Map::releaseTranslation(entry->translation, flags);
      event.setIntegerField(EventField::keyboardKeycode, t.keyCode);
      event.setFlags(t.flags);
    }
    return TapResult::pass;
  }

  // A repeat press with the same flags reuses the stored translation without asking the probes
  // again; with different flags the press is worked out afresh.
  if (const WindowsKeysTranslator::Held* entry = translator_.held(keyCode); entry && entry->downFlags == flags) {
    event.setIntegerField(EventField::keyboardKeycode, entry->translation.keyCode);
    event.setFlags(entry->translation.flags);
    return TapResult::pass;
  }

  if (!WindowsKeysTranslator::shouldTranslate(keyCode, context_)) return removeAndPass();

  // Text navigation applies only while the probe reports a focused text editor; without a probe
  // the key passes.
  if (const auto nav = Map::translateTextNavigation(keyCode, flags)) {
    if (context_.isDisabled(nav->shortcut)) return removeAndPass();
    if (textProbe && textProbe->isTextEditingFocused()) return apply(nav->translation);
    return removeAndPass();
  }

  const bool finderFront = context_.isFinderFrontmost();
  if (finderFront) {
    // Return, Enter and Forward Delete without any modifier are rewritten only while a Finder file
    // view has focus, so they keep their own meaning elsewhere.
    if ((flags & Map::families) == 0 && (keyCode == platform::keys::returnKey || keyCode == platform::keys::enter ||
                                         keyCode == platform::keys::forwardDelete)) {
      const auto file = Map::translateFinderFile(keyCode, flags);
      if (!file || context_.isDisabled(file->shortcut)) return removeAndPass();
      if (fileViewProbe && fileViewProbe->isFileViewFocused()) return apply(file->translation);
      return removeAndPass();
    }
    if (const auto finder = Map::translateFinder(keyCode, flags)) {
      // F2 is checked against finderRename; every other Finder translation is checked against
      // finderNewFolder.
      const WindowsShortcut shortcut =
          keyCode == platform::keys::f2 ? WindowsShortcut::finderRename : WindowsShortcut::finderNewFolder;
      if (context_.isDisabled(shortcut)) return removeAndPass();
      return apply(*finder);
    }
  }

  // A disabled Control shortcut passes whatever the modifiers are. Its custom output applies only
  // to the Control-only press, and any other combination falls through to the default table.
  if (const auto plain = plainWindowsShortcut(keyCode)) {
    if (context_.isDisabled(*plain)) return removeAndPass();
    if (const auto custom = context_.customOutputs.find(*plain);
        custom != context_.customOutputs.end() && Map::isControlOnly(flags)) {
      return apply(Map::translateCustom(flags, custom->second));
    }
  }

  std::optional<Map::Translation> t = Map::translate(keyCode, flags);

  // Finder cut and paste: Control+C records a copy, Control+X may go out as a copy, and Control+V
  // becomes a move paste when the tracker asks for one.
  if (finderCut && context_.finderCutEnabled && finderFront && Map::isControlOnly(flags)) {
    if (keyCode == platform::keys::v) {
      if (finderCut->pastePressed() == FinderCutTracker::PasteMode::move) t = Map::translateMovePaste(flags);
    } else if (keyCode == platform::keys::c) {
      finderCut->copyPressed();
    } else if (keyCode == platform::keys::x) {
      if (finderCut->cutPressed()) t = Map::translateCutAsCopy(flags);
    }
  }

  // No translation means the key passes as pressed, and any earlier entry for it is dropped.
  if (!t) return removeAndPass();
  return apply(*t);
}

void WindowsKeysTap::handleFlagsChanged(const platform::Event& event) {
  if (isOwn(event)) return;
  const std::uint64_t flags = event.flags();
  // Once every modifier family is up while Force Quit is pending, the job runs at once. The
  // delayed job finds the flag cleared and does nothing.
  if (pendingForceQuit_ && (flags & Map::families) == 0) scheduleForceQuit(0);
  // The tracker answers true for a lone tap of the chosen key, timed by system uptime. The send is
  // queued so the callback does not wait on it.
  if (hanja_.flagsChanged(keyCodeOf(event), flags, context_.hanjaKey, tap_.system().uptime()) && !context_.remoteKind &&
      keySender) {
    // A failed send has posted nothing or released what it pressed, and a
    // lone Hanja tap has no one to tell: the key simply does not arrive.
    mainQueue_.async([sender = keySender] { (void)sender->send(hanjaCombo); });
  }
}

void WindowsKeysTap::scheduleForceQuit(double delay) {
  // The job holds only a weak reference, so a job that runs after the tap is gone does nothing;
  // clearing the flag makes only the first job that runs open Force Quit.
  auto job = [weak = weak_from_this()] {
    const auto tap = weak.lock();
    if (!tap || !tap->pendingForceQuit_) return;
    tap->pendingForceQuit_ = false;
    if (tap->forceQuitOpener) tap->forceQuitOpener->openForceQuit();
  };
  // A positive delay waits on the main queue; zero runs as soon as the queue reaches the job.
  if (delay > 0) {
    mainQueue_.asyncAfter(delay, std::move(job));
  } else {
    mainQueue_.async(std::move(job));
  }
}

}  // namespace pommelbox
