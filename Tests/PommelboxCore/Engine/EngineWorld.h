/*
 * Builds a complete test engine on simulated platform pieces. A manual clock drives one run loop,
 * and every event system, registry, tap, switcher, service and sender is a member built on that
 * loop, so declaration order is construction order. The constructor installs two keyboards,
 * selects ABC, then creates the coordinator and records each event it emits into `received`. Tests
 * feed input through the event-system control, call `run` so posted work executes, and read
 * results back with `eventsOf` or `tapPort`.
 */
#pragma once
// The engine over the whole simulated system, as the app builds it: the
// session's event system with the two taps, the input-source registry behind
// the live service, secure input, the guest-key sender, all on one run loop
// driven by a manual clock.

#include <memory>
#include <vector>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/InputSources/InputSourceSwitcher.h"
#include "PommelboxCore/InputSources/LiveInputSourceService.h"
#include "PommelboxCore/System/SecureInput.h"
#include "PommelboxCore/Taps/ActiveTap.h"
#include "PommelboxCore/Taps/ListenTap.h"
#include "PommelboxCore/Taps/LiveGuestKeySender.h"

namespace pommelbox::testing {

// Input source IDs shared by the rule helpers; only `abc` and `korean` are installed by the
// EngineWorld constructor, so a rule naming `kana` refers to a source the registry lacks unless a
// test installs it.
inline constexpr const char* abc = "com.apple.keylayout.ABC";
inline constexpr const char* korean = "com.apple.inputmethod.Korean.2SetKorean";
inline constexpr const char* kana = "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese";

// Builds a rule triggered by a tap of one modifier whose action toggles between sources `a` and
// `b`, each passed as the same ID twice; switchOnPress stays false unless `onPress` is given.
inline Rule tapRule(std::string id, ModifierKey key, const char* a = abc, const char* b = korean,
                    bool onPress = false) {
  Rule rule;
  rule.id = std::move(id);
  rule.trigger = Trigger::modifierTap(key);
  rule.action = Action::toggle({a, a}, {b, b});
  rule.switchOnPress = onPress;
  return rule;
}

// The same toggle as tapRule but triggered by a shortcut, with switchOnPress always false.
inline Rule shortcutRule(std::string id, ShortcutKey key, const char* a = abc, const char* b = korean) {
  Rule rule;
  rule.id = std::move(id);
  rule.trigger = Trigger::shortcut(key);
  rule.action = Action::toggle({a, a}, {b, b});
  rule.switchOnPress = false;
  return rule;
}

struct EngineWorld {
  // Members initialise top to bottom, so the clock must come before the loop and the loop before
  // every object that takes it; moving a member above something it takes would hand it an
  // unconstructed object.
  platform::ManualClock clock{1000.0};
  platform::RunLoop loop{clock};
  std::shared_ptr<platform::EventSystem> events = std::make_shared<platform::EventSystem>(loop);
  std::shared_ptr<platform::InputSourceRegistry> registry = std::make_shared<platform::InputSourceRegistry>(loop);
  std::shared_ptr<platform::Accessibility> accessibility = std::make_shared<platform::Accessibility>();
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("engine-world");
  std::shared_ptr<ListenTap> listenTap = std::make_shared<ListenTap>(events);
  std::shared_ptr<ActiveTap> activeTap = std::make_shared<ActiveTap>(events, accessibility);
  std::shared_ptr<InputSourceCatalog> catalog = std::make_shared<InputSourceCatalog>(registry);
  std::shared_ptr<InputSourceSwitcher> switcher = std::make_shared<InputSourceSwitcher>(catalog, loop);
  std::shared_ptr<LiveInputSourceService> service = std::make_shared<LiveInputSourceService>(switcher, defaults);
  // The sender's pause advances the manual clock instead of sleeping, so the time a guest-key
  // sequence waits shows up in `clock.now()`.
  std::shared_ptr<LiveGuestKeySender> guestKeys =
      std::make_shared<LiveGuestKeySender>(events, accessibility, [this](double seconds) { clock.advance(seconds); });
  std::shared_ptr<DiagnosticsRecorder> recorder = std::make_shared<DiagnosticsRecorder>();
  // Left empty by the member initialisers and set in the constructor only after the registry has
  // its keyboards and a selected source.
  std::shared_ptr<EngineCoordinator> engine;
  std::vector<EngineEvent> received;

  EngineWorld() {
    controlOf(*registry).installKeyboard(abc, "ABC");
    controlOf(*registry).installKeyboard(korean, "2-Set Korean", platform::InputSourceRegistry::typeKeyboardInputMode,
                                         {"ko"});
    controlOf(*registry).userSelect(abc);
    // Work the coordinator posts goes onto the shared run loop and executes only inside `run`; its
    // notion of now is the same manual clock.
    engine = EngineCoordinator::create({listenTap, activeTap, service, std::make_shared<SystemSecureInput>(events),
                                        guestKeys, 0.5, [this] { return clock.now(); },
                                        [this](std::function<void()> work) { loop.post(std::move(work)); }, recorder});
    engine->setOnEvent([this](const EngineEvent& e) { received.push_back(e); });
  }

  // Runs the loop until `seconds` past the current clock time; `tap` uses the one-millisecond
  // default after the release.
  void run(double seconds = 0.001) { loop.runUntil(clock.now() + seconds); }

  // A person's right-Command tap: down, `hold` seconds, up.
  void tap(ModifierKey key, double hold = 0.1) {
    // Press with the key's own flags, let `hold` seconds of loop time pass, then release with no
    // flags and run once more so work posted by the release also executes.
    controlOf(*events).flagsChanged(keyCode(key), flagsFor({key}));
    run(hold);
    controlOf(*events).flagsChanged(keyCode(key), 0);
    run();
  }

  template <class T>
  std::vector<T> eventsOf() const {
    std::vector<T> out;
    for (const auto& e : received) {
      if (const T* t = e.as<T>()) out.push_back(*t);
    }
    return out;
  }

  // The first installed tap whose options equal `options`, or nullptr when none matches.
  std::shared_ptr<platform::EventTapPort> tapPort(platform::TapOptions options) const {
    for (const auto& port : controlOf(*events).taps()) {
      if (port->options() == options) return port;
    }
    return nullptr;
  }
};

}  // namespace pommelbox::testing
