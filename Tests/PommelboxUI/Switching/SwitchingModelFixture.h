/*
 * Tests set the doubles' state directly through their public fields and read the shared log, where
 * only calls with an effect are written; setters for the event callback, diagnostics, guest key
 * and guest primary rule log nothing. Helper builders make sources and two-way toggle rules. The
 * fixture's members are declared so each is built before its users: the log before the recorders,
 * the path before the store, the defaults domain before the preferences. A test either calls
 * started() or creates the model itself from switchingDependencies(), and may replace configPath
 * and store before that to run several cases in one test.
 */
#pragma once
// The switching model over recording stand-ins of its services: an engine,
// the input-source directory and the System Settings opener write what
// they are asked into one call log, so a test can check what happened and
// in which order. The rule file is a real one in a temporary folder; the
// preferences sit in a memory domain. The fixtures of the models built
// beside it (DiagnosticsModelFixture.h, ShellModelsFixture.h) start from
// this one.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Engine/EngineControlling.h"
#include "PommelboxCore/Focus/RemoteApps.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/Switching/InputSourceDirectory.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "Support/TempDir.h"

namespace pommelbox::models_test {

using Calls = std::vector<std::string>;

// Keeps every value it is given in a field and hands it back unchanged; state moves only through
// start, stop and setState.
class RecordingEngine final : public EngineControlling {
 public:
  explicit RecordingEngine(Calls& calls) : calls_(calls) {}

  EngineState state() const override { return state_; }
  ShortcutStatus shortcutStatus() const override { return shortcutStatus_; }
  const EventCallback& onEvent() const override { return onEvent_; }
  void setOnEvent(EventCallback callback) override { onEvent_ = std::move(callback); }
  // True from beginTriggerCapture until cancelTriggerCapture clears the handler; tests call the
  // public handler themselves to play a captured key.
  bool isCapturing() const override { return static_cast<bool>(capture); }
  std::shared_ptr<DiagnosticsRecorder> diagnostics() const override { return diagnostics_; }
  void setDiagnostics(std::shared_ptr<DiagnosticsRecorder> recorder) override { diagnostics_ = std::move(recorder); }
  std::optional<RemoteApps::Kind> frontmostRemoteKind() const override { return remoteKind_; }
  void setFrontmostRemoteKind(std::optional<RemoteApps::Kind> kind) override {
    remoteKind_ = kind;
    calls_.push_back("engine.remoteKind");
  }
  ShortcutKey guestKey() const override { return guestKey_; }
  void setGuestKey(ShortcutKey key) override { guestKey_ = key; }
  const std::optional<std::string>& guestPrimaryRuleId() const override { return guestPrimary_; }
  void setGuestPrimaryRuleId(std::optional<std::string> id) override { guestPrimary_ = std::move(id); }
  void start() override {
    calls_.push_back("engine.start");
    // Adopts stateAfterStart, running unless the test changes it, so a start that ends degraded
    // can be played.
    state_ = stateAfterStart;
  }
  void stop() override {
    calls_.push_back("engine.stop");
    // Stop returns to stopped whatever stateAfterStart holds.
    state_ = EngineState::stopped();
  }
  void apply(const Config& config) override {
    applied = config;
    calls_.push_back("engine.apply");
  }
  void refreshSources() override { calls_.push_back("engine.refreshSources"); }
  void retryShortcutIfNeeded() override { calls_.push_back("engine.retryShortcut"); }
  void handle(SystemEvent event) override {
    handled.push_back(event);
    calls_.push_back("engine.handle");
  }
  void beginTriggerCapture(CaptureHandler handler) override {
    capture = std::move(handler);
    calls_.push_back("engine.beginCapture");
  }
  void cancelTriggerCapture() override {
    capture = nullptr;
    calls_.push_back("engine.cancelCapture");
  }

  // What the engine reports, as the test plays it.
  void setState(EngineState state) { state_ = state; }
  void setShortcutStatus(ShortcutStatus status) { shortcutStatus_ = status; }
  // Calls the model's callback synchronously, and does nothing before the model has set one in
  // start().
  void emit(EngineEvent event) const {
    if (onEvent_) onEvent_(event);
  }

  EngineState stateAfterStart = EngineState::running();
  std::optional<Config> applied;
  std::vector<SystemEvent> handled;
  CaptureHandler capture;

 private:
  // Refers to the fixture's log, so every recorder writes into the same sequence and the order
  // across services shows.
  Calls& calls_;
  EngineState state_ = EngineState::stopped();
  ShortcutStatus shortcutStatus_ = ShortcutStatus::notNeeded;
  EventCallback onEvent_;
  std::shared_ptr<DiagnosticsRecorder> diagnostics_;
  std::optional<RemoteApps::Kind> remoteKind_;
  ShortcutKey guestKey_{};
  std::optional<std::string> guestPrimary_;
};

// Returns copies of whatever the test last assigned, so a change to sources or current is seen at
// the model's next read.
class FixedDirectory final : public InputSourceDirectory {
 public:
  std::vector<InputSourceInfo> enabledSources() const override { return sources; }
  std::optional<std::string> currentID() const override { return current; }

  std::vector<InputSourceInfo> sources;
  std::optional<std::string> current;
};

class RecordingSettings final : public SystemSettingsOpening {
 public:
  explicit RecordingSettings(Calls& calls) : calls_(calls) {}
  void requestInputMonitoring() override { calls_.push_back("settings.requestInputMonitoring"); }
  void openInputMonitoring() override { calls_.push_back("settings.openInputMonitoring"); }
  // Read on each query from the public flags, both granted by default.
  bool inputMonitoringGranted() const override { return inputMonitoring; }
  bool accessibilityGranted() const override { return accessibility; }
  void requestAccessibility() override { calls_.push_back("settings.requestAccessibility"); }
  void openAccessibility() override { calls_.push_back("settings.openAccessibility"); }
  void openLoginItems() override { calls_.push_back("settings.openLoginItems"); }

  bool inputMonitoring = true;
  bool accessibility = true;

 private:
  Calls& calls_;
};

inline InputSourceInfo source(std::string id, std::string name, std::vector<std::string> languages = {},
                              bool selectable = true) {
  // Every helper source gets the keyboard-layout type string, the Korean one too, and is
  // selectable unless told otherwise.
  return {std::move(id), std::move(name), "TISTypeKeyboardLayout", std::move(languages), selectable};
}

inline const InputSourceInfo kABC = source("com.apple.keylayout.ABC", "ABC", {"en"});
inline const InputSourceInfo kKorean = source("com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean", {"ko"});
inline const InputSourceInfo kRussian = source("com.apple.keylayout.Russian", "Russian", {"ru"});

inline Rule rule(std::string id, Trigger trigger, const InputSourceInfo& a, const InputSourceInfo& b,
                 bool enabled = true, bool switchOnPress = true) {
  // The action toggles between the two sources, storing each one's id and name; a rule is enabled
  // and switches on press by default.
  return Rule{std::move(id), enabled, trigger, Action::toggle({a.id, a.name}, {b.id, b.name}), switchOnPress};
}

class SwitchingModelTest : public ::testing::Test {
 protected:
  SwitchingModelTest() {
    directory->sources = {kABC, kKorean, kRussian};
    // Three sources with ABC current, unless a test assigns its own.
    directory->current = kABC.id;
  }

  // The rules written to the rule file, as another run of the app left it.
  void writeRules(const std::vector<Rule>& rules) {
    // A separate store on the same path writes the file, so the model's own store finds the rules
    // only when it loads them; tests call this before the model starts.
    RuleStore writer(configPath);
    writer.load();
    for (const Rule& r : rules) writer.add(r);
  }

  SwitchingModel::Dependencies switchingDependencies() {
    return {.store = store,
            .engine = engine,
            .directory = directory,
            .permissions = settings,
            .preferences = preferences,
            .systemShortcutConflict = [this](const ShortcutKey& key) {
              // A key conflicts only if its storage string was put in systemShortcuts, so with the
              // set empty no key conflicts.
              return systemShortcuts.count(key.storageString()) > 0;
            }};
  }

  // The model as the switching module builds it, started, with a follower of
  // its rules that notes "rules" in the call log; the log is cleared.
  SwitchingModel& started() {
    // Replaces any earlier model, so loops can call started() once per case.
    switching = SwitchingModel::create(switchingDependencies());
    rulesFollowed = switching->followRules([this](const std::vector<Rule>& rules) {
      followedRules = rules;
      calls.push_back("rules");
    });
    switching->start();
    // Start's own calls are wiped, so a test's log holds only what its own steps caused.
    calls.clear();
    return *switching;
  }

  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  std::string configPath = dir.file("config.json");
  Calls calls;
  // Built from the path as it stands at construction; a test that changes configPath must also
  // build a new store, as the store-problem tests do.
  std::shared_ptr<RuleStore> store = std::make_shared<RuleStore>(configPath);
  std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>(calls);
  std::shared_ptr<FixedDirectory> directory = std::make_shared<FixedDirectory>();
  std::shared_ptr<RecordingSettings> settings = std::make_shared<RecordingSettings>(calls);
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("app-model");
  std::shared_ptr<AppPreferences> preferences = std::make_shared<AppPreferences>(defaults);
  std::set<std::string> systemShortcuts;  // storage strings the system uses
  std::shared_ptr<SwitchingModel> switching;
  // Holding the subscription keeps the follower registered for the life of the fixture.
  platform::Subscription rulesFollowed;
  std::vector<Rule> followedRules;
};

}  // namespace pommelbox::models_test
