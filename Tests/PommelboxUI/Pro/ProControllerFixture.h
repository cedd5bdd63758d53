#pragma once
// The tool-features controller over services that record what it asks of
// them, a run loop on a manual clock with a wall clock that keeps pace with
// it (from 10:00:00 on a day of 2024, until a test sets it elsewhere), an in-memory defaults domain, and an
// Accessibility trust the test switches.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Pro/ScrollTap.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Pro/FocusOverlaying.h"
#include "PommelboxUI/Pro/KeepAwakeControlling.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/WindowMoving.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox::pro_testing {

using Calls = std::vector<std::string>;

// What every double was asked, in one order, each call as "<double> <call>".
class Timeline {
 public:
  void note(std::string call) { calls_.push_back(std::move(call)); }
  const Calls& calls() const { return calls_; }
  // The calls of one double, without its name.
  Calls of(const std::string& name) const {
    Calls out;
    for (const std::string& c : calls_) {
      if (c.starts_with(name + " ")) out.push_back(c.substr(name.size() + 1));
    }
    return out;
  }
  void clear() { calls_.clear(); }

 private:
  Calls calls_;
};

class RecordingKeepAwake final : public KeepAwakeControlling {
 public:
  explicit RecordingKeepAwake(Timeline& timeline) : timeline_(timeline) {}
  [[nodiscard]] bool hold(bool display, bool preventLidSleep) override {
    timeline_.note(std::string("keepAwake hold display=") + (display ? "1" : "0") +
                   " lid=" + (preventLidSleep ? "1" : "0"));
    return !refuses;
  }
  void release() override { timeline_.note("keepAwake release"); }
  bool refuses = false;

 private:
  Timeline& timeline_;
};

class RecordingWindowMover final : public WindowMoving {
 public:
  WindowMoveResult perform(WindowAction action) override {
    performed.push_back(action);
    return result;
  }
  std::vector<WindowAction> performed;
  WindowMoveResult result = WindowMoveResult::moved;
};

// Registers by key code and modifier family, as the system does: a second
// registration of the same hot key is refused.
class RecordingHotKeys final : public HotKeyRegistering {
 public:
  [[nodiscard]] std::optional<int> registerHotKey(const ShortcutKey& key, std::function<void()> handler) override {
    for (const auto& [held, unused] : active) {
      if (sameHotKey(held, key)) return std::nullopt;
    }
    active.emplace_back(key, std::move(handler));
    return nextID++;
  }
  void unregisterAll() override {
    active.clear();
    if (timeline) timeline->note("hotKeys unregisterAll");
  }
  std::vector<ShortcutKey> keys() const {
    std::vector<ShortcutKey> out;
    for (const auto& [key, unused] : active) out.push_back(key);
    return out;
  }
  // The user presses a combination: false when nothing holds it.
  bool press(const ShortcutKey& key) {
    for (const auto& [held, handler] : active) {
      if (sameHotKey(held, key)) {
        const auto run = handler;
        run();
        return true;
      }
    }
    return false;
  }
  std::vector<std::pair<ShortcutKey, std::function<void()>>> active;
  Timeline* timeline = nullptr;
  int nextID = 1;
};

class RecordingFocusOverlay final : public FocusOverlaying {
 public:
  explicit RecordingFocusOverlay(Timeline& timeline) : timeline_(timeline) {}
  void show(double dim) override { timeline_.note("focus show " + level(dim)); }
  void update(double dim) override { timeline_.note("focus update " + level(dim)); }
  void hide() override { timeline_.note("focus hide"); }

 private:
  static std::string level(double dim) { return std::to_string(dim).substr(0, 4); }
  Timeline& timeline_;
};

// Refuses to start while Accessibility is missing, as the live tap does.
class RecordingScrollTap final : public ScrollTapControlling {
 public:
  RecordingScrollTap(Timeline& timeline, const bool& trusted) : timeline_(timeline), trusted_(trusted) {}
  bool isRunning() const override { return running; }
  bool start(ScrollDirection mouse, ScrollDirection trackpad) override {
    timeline_.note("scrollTap start " + std::string(toRaw(mouse)) + " " + std::string(toRaw(trackpad)));
    if (!running && (!trusted_ || refuses)) return false;
    running = true;
    return true;
  }
  void update(ScrollDirection, ScrollDirection) override { timeline_.note("scrollTap update"); }
  void stop() override {
    timeline_.note("scrollTap stop");
    running = false;
  }
  bool running = false;
  bool refuses = false;

 private:
  Timeline& timeline_;
  const bool& trusted_;
};

class ProControllerTest : public ::testing::Test {
 protected:
  // 2024-03-01 10:00:00 UTC.
  static constexpr double tenOClock = 1709287200;

  ProController::Dependencies dependencies() {
    return {
        .keepAwake = keepAwake,
        .now = [this] { return wallNow(); },
        .windows = mover,
        .hotKeys = hotKeys,
        .accessibilityGranted = [this] { return granted; },
        .requestAccessibility = [this] { ++prompts; },
        .systemShortcutConflict = [this](const ShortcutKey& key) { return systemKeys.contains(key.storageString()); },
        .onACPower =
            [this] {
              ++powerQueries;
              return onAC;
            },
        .focus = focus,
        .scrollTap = scrollTap,
        .settings = defaults,
        .reveal = [this](const std::string& path) { revealed.push_back(path); },
        .openTerminal = [this](const std::string& folder) { terminals.push_back(folder); },
        .copyText = [this](const std::string& text) { copied.push_back(text); },
        .mainLoop = &loop,
        .reservations = reservations,
    };
  }
  ProController& make() {
    hotKeys->timeline = &timeline;
    pro = ProController::create(dependencies());
    return *pro;
  }
  // The wall clock keeps pace with the loop's, from where it was set.
  double wallNow() const { return loopClock.now() + wallOffset; }
  void setWall(double date) { wallOffset = date - loopClock.now(); }
  // Runs the loop (in the common modes) for `seconds`.
  void runFor(double seconds) { loop.runUntil(loopClock.now() + seconds, platform::RunLoop::commonModes); }
  std::string text(L10n::Key key) { return L10n::t(key); }

  L10n::Override english{L10nLanguage::en};
  platform::ManualClock loopClock{100};
  double wallOffset = tenOClock - 100;
  platform::RunLoop loop{loopClock};
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("pro-test");
  Timeline timeline;
  bool granted = true;
  std::shared_ptr<RecordingKeepAwake> keepAwake = std::make_shared<RecordingKeepAwake>(timeline);
  std::shared_ptr<RecordingWindowMover> mover = std::make_shared<RecordingWindowMover>();
  std::shared_ptr<RecordingHotKeys> hotKeys = std::make_shared<RecordingHotKeys>();
  std::shared_ptr<HotKeyReservations> reservations = HotKeyReservations::create();
  std::shared_ptr<RecordingFocusOverlay> focus = std::make_shared<RecordingFocusOverlay>(timeline);
  std::shared_ptr<RecordingScrollTap> scrollTap = std::make_shared<RecordingScrollTap>(timeline, granted);
  std::set<std::string> systemKeys;
  int prompts = 0;
  bool onAC = true;
  int powerQueries = 0;
  std::vector<std::string> revealed, terminals, copied;
  std::shared_ptr<ProController> pro;
};

}  // namespace pommelbox::pro_testing
