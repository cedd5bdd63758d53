#pragma once
// An app model over recording stand-ins of its services: an engine, the
// input-source directory, the login item, the settings opener, the report
// delivery and the keyboard features all write what they are asked into one
// call log, so a test can check what happened and in which order. The
// features reach the model as their modules hand them over. The rule
// file is a real one in a temporary folder; the preferences sit in a memory
// domain; the diagnostics environment's clocks are the test's.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/Diagnostics/RunningAppsProviding.h"
#include "PommelboxCore/Engine/EngineControlling.h"
#include "PommelboxCore/RemoteApps.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/FunctionKeysFeature.h"
#include "PommelboxUI/App/InputMethodFeature.h"
#include "PommelboxUI/App/InputSourceDirectory.h"
#include "PommelboxUI/App/LoginItemControlling.h"
#include "PommelboxUI/App/SystemSettingsOpening.h"
#include "PommelboxUI/App/ToolFeatures.h"
#include "PommelboxUI/App/TypoCorrectionFeature.h"
#include "PommelboxUI/App/WindowsKeysFeature.h"
#include "PommelboxUI/Diagnostics/ReportDelivering.h"
#include "PommelboxUI/InputMethod/InputMethodControlling.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Pro/FunctionKeysControlling.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionControlling.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysControlling.h"
#include "Support/TempDir.h"

namespace pommelbox::app_model_test {

using Calls = std::vector<std::string>;

// Keeps what the engine reports in fields the test sets directly. The calls that change what the
// engine does are logged: start, stop, apply, refresh, retry, handle, capture and remote kind. The
// getters and the setters for callback, diagnostics, guest key and guest rule are not logged, so
// the model can wire these at construction and the log stays empty.
class RecordingEngine final : public EngineControlling {
 public:
  explicit RecordingEngine(Calls& calls) : calls_(calls) {}

  EngineState state() const override { return state_; }
  ShortcutStatus shortcutStatus() const override { return shortcutStatus_; }
  const EventCallback& onEvent() const override { return onEvent_; }
  void setOnEvent(EventCallback callback) override { onEvent_ = std::move(callback); }
  // Capturing means only that a handler is held; cancelTriggerCapture clears it, so this turns
  // false again.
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
    // The state after start comes from stateAfterStart, so a test can make a start end degraded
    // rather than running.
    state_ = stateAfterStart;
  }
  void stop() override {
    calls_.push_back("engine.stop");
    // Stopping always reports stopped, whatever stateAfterStart holds.
    state_ = EngineState::stopped();
  }
  void apply(const Config& config) override {
    // Keeps the last config given, so a test can compare its rules with the model's.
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
  // Runs the installed callback at once, on the caller's stack. Before the model sets a callback,
  // the event is dropped without error.
  void emit(EngineEvent event) const {
    if (onEvent_) onEvent_(event);
  }

  // Defaults to running, so started() leaves the engine running unless a test changes this first.
  EngineState stateAfterStart = EngineState::running();
  std::optional<Config> applied;
  std::vector<SystemEvent> handled;
  // The handler from beginTriggerCapture, or null after a cancel; a test can call it to play a
  // captured trigger.
  CaptureHandler capture;

 private:
  Calls& calls_;
  // Starts stopped, so a model that has not started the engine reads stopped.
  EngineState state_ = EngineState::stopped();
  ShortcutStatus shortcutStatus_ = ShortcutStatus::notNeeded;
  EventCallback onEvent_;
  std::shared_ptr<DiagnosticsRecorder> diagnostics_;
  std::optional<RemoteApps::Kind> remoteKind_;
  // Value-initialized until the model sets it; the construction test checks that the model does.
  ShortcutKey guestKey_{};
  std::optional<std::string> guestPrimary_;
};

// Returns copies of its two fields at each call, so the model sees a change only when it reads
// again; nothing is logged.
class FixedDirectory final : public InputSourceDirectory {
 public:
  std::vector<InputSourceInfo> enabledSources() const override { return sources; }
  std::optional<std::string> currentID() const override { return current; }

  std::vector<InputSourceInfo> sources;
  std::optional<std::string> current;
};

// The request is logged before a refusal is thrown, so a refused request still shows in the log,
// and the status stays as it was.
class RecordingLoginItem final : public LoginItemControlling {
 public:
  explicit RecordingLoginItem(Calls& calls) : calls_(calls) {}
  LoginItemStatus status() const override { return current; }
  void setEnabled(bool enabled) override {
    calls_.push_back(enabled ? "login.enable" : "login.disable");
    if (refuse) throw std::runtime_error("refused");
    // Enabling reports statusWhenEnabled, so a test can make the system answer "requires approval"
    // instead of enabled.
    current = enabled ? statusWhenEnabled : LoginItemStatus::disabled;
  }

  LoginItemStatus current = LoginItemStatus::disabled;
  LoginItemStatus statusWhenEnabled = LoginItemStatus::enabled;
  bool refuse = false;

 private:
  Calls& calls_;
};

// Requests and page openings are logged. The two granted checks read their flags live, are not
// logged and default to true.
class RecordingSettings final : public SystemSettingsOpening {
 public:
  explicit RecordingSettings(Calls& calls) : calls_(calls) {}
  void requestInputMonitoring() override { calls_.push_back("settings.requestInputMonitoring"); }
  void openInputMonitoring() override { calls_.push_back("settings.openInputMonitoring"); }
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

// Returns ids as they stand at the call; empty by default.
class FixedRunningApps final : public RunningAppsProviding {
 public:
  std::vector<std::string> runningBundleIDs() const override { return ids; }
  std::vector<std::string> ids;
};

// Has no call log and keeps each argument in its own list. saveFile answers nextSave, which is
// cancelled unless a test sets it.
class RecordingDelivery final : public ReportDelivering {
 public:
  SaveFileResult saveFile(const std::string& suggestedName, const std::string& contents) override {
    // Names and contents are pushed together, so index i in both lists belongs to the same save.
    savedNames.push_back(suggestedName);
    savedContents.push_back(contents);
    return nextSave;
  }
  void copyToClipboard(const std::string& text) override { copied.push_back(text); }
  void openMail(const std::string& url) override { mails.push_back(url); }

  SaveFileResult nextSave{SaveFileResult::Cancelled{}};
  std::vector<std::string> savedNames;
  std::vector<std::string> savedContents;
  std::vector<std::string> copied;
  std::vector<std::string> mails;
};

// setEnabled stores the value, logs it, then sends objectWillChange, so the model's relay of
// controller changes can be tested.
class RecordingWindowsKeys final : public WindowsKeysControlling {
 public:
  explicit RecordingWindowsKeys(Calls& calls) : calls_(calls) {}
  bool isEnabled() const override { return enabled; }
  void setEnabled(bool on) override {
    enabled = on;
    calls_.push_back(on ? "windowsKeys.enable" : "windowsKeys.disable");
    objectWillChange().send();
  }
  void rulesChanged(const std::vector<Rule>& list) override {
    // Keeps the list, so a test can check it against the model's rules.
    rules = list;
    calls_.push_back("windowsKeys.rules");
  }
  void frontmostAppChanged(const std::optional<std::string>& bundleID) override {
    front = bundleID;
    calls_.push_back("windowsKeys.front");
  }

  bool enabled = false;
  std::vector<Rule> rules;
  std::optional<std::string> front;

 private:
  Calls& calls_;
};

// Only frontmostAppChanged is recorded. The other members answer fixed values (disabled, no
// notice, Korean spelling on, no exception words) and ignore their setters.
class RecordingTypo final : public TypoCorrectionControlling {
 public:
  explicit RecordingTypo(Calls& calls) : calls_(calls) {}
  void frontmostAppChanged(std::optional<std::string> bundleID) override {
    front = std::move(bundleID);
    calls_.push_back("typo.front");
  }
  bool isEnabled() const override { return false; }
  void setEnabled(bool) override {}
  const std::optional<std::string>& notice() const override { return noNotice_; }
  bool koreanSpellingEnabled() const override { return true; }
  void setKoreanSpelling(bool) override {}
  const std::vector<std::string>& exceptionWords() const override { return noWords_; }
  bool addException(std::string_view) override { return false; }
  void removeException(std::string_view) override {}

  std::optional<std::string> front;

 private:
  Calls& calls_;
  std::optional<std::string> noNotice_;
  std::vector<std::string> noWords_;
};

// Has no log: set stores the value and standard() reads it back.
class RecordingFunctionKeys final : public FunctionKeysControlling {
 public:
  bool standard() const override { return isStandard; }
  void set(bool value) override { isStandard = value; }
  bool isStandard = false;
};

// Queries return the public fields. Commands are logged as text that carries their argument, e.g.
// selectPrimary("x") logs "ime.primary x".
class RecordingInputMethod final : public InputMethodControlling {
 public:
  explicit RecordingInputMethod(Calls& calls) : calls_(calls) {}
  PommelIMEInstaller::Status status() const override { return installerStatus; }
  bool updateAvailable() const override { return update; }
  SetupPhase setupPhase() const override { return phase; }
  const std::optional<PommelIMEBridge::State>& state() const override { return current; }
  const std::optional<std::string>& notice() const override { return noticeText; }
  bool isCurrent() const override { return inUse; }
  std::optional<IMEMenuState> menuState() const override { return menu; }
  // A deep refresh logs its own string, so a test can tell the two kinds apart.
  void refresh(bool deep) override { calls_.push_back(deep ? "ime.refresh deep" : "ime.refresh"); }
  void selectPrimary(const std::string& sourceID) override { calls_.push_back("ime.primary " + sourceID); }
  void setAutoConvert(bool on) override { calls_.push_back(on ? "ime.autoConvert on" : "ime.autoConvert off"); }
  void setUp() override { calls_.push_back("ime.setUp"); }
  void install() override { calls_.push_back("ime.install"); }
  void selectIME() override { calls_.push_back("ime.select"); }
  void openKeyboardSettings() override { calls_.push_back("ime.keyboardSettings"); }

  PommelIMEInstaller::Status installerStatus = PommelIMEInstaller::Status::ready;
  bool update = false;
  SetupPhase phase = SetupPhase::idle;
  std::optional<PommelIMEBridge::State> current;
  std::optional<std::string> noticeText;
  bool inUse = false;
  std::optional<IMEMenuState> menu;

 private:
  Calls& calls_;
};

// Every source gets the keyboard layout type, is selectable unless told otherwise, and has no
// languages unless some are given.
inline InputSourceInfo source(std::string id, std::string name, std::vector<std::string> languages = {},
                              bool selectable = true) {
  return {std::move(id), std::move(name), "TISTypeKeyboardLayout", std::move(languages), selectable};
}

// The constructor enables all three and makes ABC current.
inline const InputSourceInfo kABC = source("com.apple.keylayout.ABC", "ABC", {"en"});
inline const InputSourceInfo kKorean = source("com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean", {"ko"});
inline const InputSourceInfo kRussian = source("com.apple.keylayout.Russian", "Russian", {"ru"});

// The action toggles between a and b and stores each one's ID and name. A rule therefore keeps the
// names it was built with even if a source later disappears.
inline Rule rule(std::string id, Trigger trigger, const InputSourceInfo& a, const InputSourceInfo& b,
                 bool enabled = true, bool switchOnPress = true) {
  return Rule{std::move(id), enabled, trigger, Action::toggle({a.id, a.name}, {b.id, b.name}), switchOnPress};
}

class AppModelTest : public ::testing::Test {
 protected:
  AppModelTest() {
    directory->sources = {kABC, kKorean, kRussian};
    directory->current = kABC.id;
  }

  // The rules written to the rule file, as another run of the app left it.
  void writeRules(const std::vector<Rule>& rules) {
    // A second RuleStore on the same path writes the file, so the model's store learns of these
    // rules only when it loads.
    RuleStore writer(configPath);
    writer.load();
    for (const Rule& r : rules) writer.add(r);
  }

  // The model's services, and no feature.
  AppModel::Dependencies withoutFeatures() {
    AppModel::Dependencies d;
    d.store = store;
    d.engine = engine;
    d.directory = directory;
    d.loginItem = loginItem;
    d.settings = settings;
    d.preferences = preferences;
    d.appVersion = "1.4.0";
    // A key conflicts exactly when its storage string is in systemShortcuts, which starts empty,
    // so by default nothing conflicts.
    d.systemShortcutConflict = [this](const ShortcutKey& key) {
      return systemShortcuts.count(key.storageString()) > 0;
    };
    d.diagnostics = recorder;
    d.runningApps = runningApps;
    d.reportDelivery = delivery;
    // The two clocks read uptime and date through this at every call, so a test can move time
    // after creation. The other three fields are fixed.
    d.environment = {[this] { return uptime; }, [this] { return date; }, "Asia/Seoul", "14.4.1", "arm64"};
    return d;
  }
  // With the tool features and the recording keyboard features.
  AppModel::Dependencies dependencies() {
    // Each feature module adds its part to d in turn over the same base services.
    AppModel::Dependencies d = withoutFeatures();
    ToolFeatures::contribute(d, pro);
    WindowsKeysFeature::contribute(d, windowsKeys);
    TypoCorrectionFeature::contribute(d, typo);
    FunctionKeysFeature::contribute(d, functionKeys);
    InputMethodFeature::contribute(d, inputMethod);
    return d;
  }

  // The model as the app builds it, started.
  AppModel& started() {
    model = AppModel::create(dependencies());
    model->start();
    // Clearing after start hides start's own calls, so expectations hold only the test's steps.
    calls.clear();
    return *model;
  }

  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  // Depends on dir, which is declared before it. A test that reassigns this must also rebuild
  // store, which keeps the path it was built with.
  std::string configPath = dir.file("config.json");
  Calls calls;
  std::shared_ptr<RuleStore> store = std::make_shared<RuleStore>(configPath);
  std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>(calls);
  std::shared_ptr<FixedDirectory> directory = std::make_shared<FixedDirectory>();
  std::shared_ptr<RecordingLoginItem> loginItem = std::make_shared<RecordingLoginItem>(calls);
  std::shared_ptr<RecordingSettings> settings = std::make_shared<RecordingSettings>(calls);
  // One in-memory domain backs both the preferences and the pro controller.
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("app-model");
  std::shared_ptr<AppPreferences> preferences = std::make_shared<AppPreferences>(defaults);
  std::shared_ptr<DiagnosticsRecorder> recorder = std::make_shared<DiagnosticsRecorder>();
  std::shared_ptr<FixedRunningApps> runningApps = std::make_shared<FixedRunningApps>();
  std::shared_ptr<RecordingDelivery> delivery = std::make_shared<RecordingDelivery>();
  // The tool features' timer runs here.
  platform::ManualClock toolClock;
  // Takes its time from toolClock, which must already exist, hence the order of the two members.
  platform::RunLoop toolLoop{toolClock};
  // Built with null services over the same defaults and run loop.
  std::shared_ptr<ProController> pro = ProController::create(ProController::nullServices(defaults, toolLoop));
  std::shared_ptr<RecordingWindowsKeys> windowsKeys = std::make_shared<RecordingWindowsKeys>(calls);
  std::shared_ptr<RecordingTypo> typo = std::make_shared<RecordingTypo>(calls);
  std::shared_ptr<RecordingFunctionKeys> functionKeys = std::make_shared<RecordingFunctionKeys>();
  std::shared_ptr<RecordingInputMethod> inputMethod = std::make_shared<RecordingInputMethod>(calls);
  std::set<std::string> systemShortcuts;  // storage strings the system uses
  // Read by the environment's uptime clock at each call.
  double uptime = 100;
  double date = 1709615229;  // 2024-03-05T05:07:09Z, 14:07:09 in Seoul
  // Empty until started() or a test creates a model.
  std::shared_ptr<AppModel> model;
};

}  // namespace pommelbox::app_model_test
