#pragma once
// The app's central observable object. One instance lives for the whole
// process (previews and the render tool build their own over preview
// services). It owns the app's view of the switching engine and the rule
// file, the input sources, the app-level preferences, the login item, the
// permissions and the diagnostics, and the status menu, whose feature rows
// and indicators the modules fill in and carry out (MenuPart). Each
// feature's settings panes, and what it shows in another's, belong to its
// module (AppFeature::panes).
//
// Its published state changes only through its own operations, each of
// which announces the change on the model's objectWillChange() before it
// returns. The change announcements of the objects the modules name in
// `relayed` are relayed as the model's own, synchronously, so that whatever
// observes only the model refreshes when one of them changes.
//
// Features that are not in this build (or not built for a preview) give it
// nothing: their menu rows show off and do nothing.
//
// Main thread only; nothing is locked. Callbacks the model installs on other
// objects hold it weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Config/RuleValidator.h"
#include "PommelboxCore/Diagnostics/ConflictAnalyzer.h"
#include "PommelboxCore/Diagnostics/KnownApps.h"
#include "PommelboxCore/Engine/EngineState.h"
#include "PommelboxCore/InputSourceInfo.h"
#include "PommelboxCore/ModifierKey.h"
#include "PommelboxCore/ShortcutKey.h"
#include "PommelboxCore/SystemEvent.h"
#include "PommelboxUI/Diagnostics/DiagnosticsEnvironment.h"
#include "PommelboxUI/Shared/LoginItemStatus.h"
#include "PommelboxUI/Shared/ShortcutResult.h"
#include "PommelboxUI/StatusMenu/MenuAction.h"
#include "PommelboxUI/StatusMenu/MenuState.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"
#include "PommelboxUI/StatusMenu/StatusItemAppearance.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"
#include "PommelboxUI/Style/Rows.h"

namespace platform {
class EventMonitors;
}

namespace pommelbox {

class DiagnosticsFeed;
class DiagnosticsRecorder;
class EngineControlling;
class InputSourceDirectory;
class LoginItemControlling;
class AppPreferences;
class ReportDelivering;
class RuleStore;
class RunningAppsProviding;
class SystemSettingsOpening;
struct EngineEvent;

class AppModel final : public platform::ObservableObject, public std::enable_shared_from_this<AppModel> {
 public:
  // Why the rule file did not load at start.
  struct StoreProblem {
    // Undecodable; the copy set aside, when one was made.
    struct Corrupt {
      std::optional<std::string> backupPath;
      bool operator==(const Corrupt&) const = default;
    };
    // Written by a newer version of the app.
    struct NewerVersion {
      std::int64_t version = 0;
      bool operator==(const NewerVersion&) const = default;
    };
    // Any other failure, with its description.
    struct Unreadable {
      std::string description;
      bool operator==(const Unreadable&) const = default;
    };
    std::variant<Corrupt, NewerVersion, Unreadable> value;

    template <class T>
    const T* as() const {
      return std::get_if<T>(&value);
    }
    bool operator==(const StoreProblem&) const = default;
  };

  // The outcome of adding a rule or changing its sources.
  struct EditResult {
    // The validator refused the rule; its issues in the validator's order.
    struct Invalid {
      std::vector<RuleIssue> issues;
      bool operator==(const Invalid&) const = default;
    };
    // The change could not be made; the text says why.
    struct Failed {
      std::string reason;
      bool operator==(const Failed&) const = default;
    };
    // The change was stored.
    struct Added {
      bool operator==(const Added&) const = default;
    };
    std::variant<Invalid, Failed, Added> value;

    static EditResult added() { return {Added{}}; }
    static EditResult failed(std::string reason) { return {Failed{std::move(reason)}}; }
    static EditResult invalid(std::vector<RuleIssue> issues) { return {Invalid{std::move(issues)}}; }
    template <class T>
    const T* as() const {
      return std::get_if<T>(&value);
    }
    bool operator==(const EditResult&) const = default;
  };

  // A warning on a rule row.
  enum class RuleWarning : std::uint8_t {
    needsAccessibility,      // the trigger needs the active tap, which needs Accessibility
    systemShortcutConflict,  // the system already uses the shortcut
  };

  // The failure texts of the model's own refusals.
  static constexpr const char* settingsUnavailable = "settings unavailable";
  static constexpr const char* ruleNotFound = "rule not found";

  // Left Control + Space: what the engine sends into a virtual machine.
  static constexpr ShortcutKey guestKey{49, ModifierSet{ModifierKey::leftControl}};

  using ShortcutConflictTest = std::function<bool(const ShortcutKey&)>;

  // A module's share of the status menu and the menu bar: what it fills in
  // of every snapshot, and its rows, which it carries out (it is handed
  // every row that is not the model's own and ignores the others). Each
  // part may be left empty.
  struct MenuPart {
    std::function<void(MenuState&)> fill;
    std::function<void(const MenuAction&)> perform;
    // What it shows beside the source in the menu bar.
    std::function<void(StatusIndicators&)> indicate;
    // For a source that is its own: the status item's label (when the source
    // is enabled) and badge; none: the source's usual ones. The first part
    // that answers decides.
    std::function<std::optional<std::string>(const std::string& sourceID)> sourceLabel;
    std::function<std::optional<StatusBadge>(const std::string& sourceID)> sourceBadge;
  };

  struct Dependencies {
    std::shared_ptr<RuleStore> store;
    std::shared_ptr<EngineControlling> engine;
    std::shared_ptr<InputSourceDirectory> directory;
    std::shared_ptr<LoginItemControlling> loginItem;
    std::shared_ptr<SystemSettingsOpening> settings;
    std::shared_ptr<AppPreferences> preferences;
    std::string appVersion;
    // Whether the system already uses a combination; empty: the system's own
    // symbolic hot keys (SystemShortcutConflict::conflictsWithSystem).
    ShortcutConflictTest systemShortcutConflict;
    std::shared_ptr<DiagnosticsRecorder> diagnostics;
    std::shared_ptr<RunningAppsProviding> runningApps;
    std::shared_ptr<ReportDelivering> reportDelivery;
    DiagnosticsEnvironment environment;  // uptime and date required

    // The modules' shares of the menu, in the order given.
    std::vector<MenuPart> menuParts;
    // What follows the selected input source: each told its short label
    // (none: no source) whenever another one is selected.
    std::vector<std::function<void(const std::optional<std::string>& label)>> sourceFollowers;
    // What follows the rules: each told them whenever they are set, at the
    // start and after every change.
    std::vector<std::function<void(const std::vector<Rule>& rules)>> ruleFollowers;
    // Objects whose change announcements are the model's own (what the
    // menu, the panes and the onboarding read of them).
    std::vector<std::shared_ptr<platform::ObservableObject>> relayed;

    // What the settings views record shortcuts with: the app's local event
    // monitors (none: a set of its own that sees no keys), and where a
    // recording's time-out runs (empty: it never runs).
    std::shared_ptr<platform::EventMonitors> eventMonitors;
    std::function<void(double seconds, std::function<void()> action)> schedule;
  };

  // Reads the preferences, hands the engine the recorder, the guest key and
  // the guest rule, and subscribes to the objects it relays; no other
  // input or output, and the engine is neither started nor stopped. Throws
  // std::invalid_argument when a dependency that may not be null is, or the
  // environment lacks its clocks.
  static std::shared_ptr<AppModel> create(Dependencies dependencies);
  ~AppModel() override;

  // ---- Published state -------------------------------------------------

  // The rules of the rule file, in file order.
  const std::vector<Rule>& rules() const { return rules_.get(); }
  // The enabled keyboard input sources, as the directory lists them.
  const std::vector<InputSourceInfo>& sources() const { return sources_.get(); }
  const std::optional<std::string>& currentSourceID() const { return currentSourceID_.get(); }
  EngineState engineState() const { return engineState_.get(); }
  ShortcutStatus shortcutStatus() const { return shortcutStatus_.get(); }
  // The user's master switch for the engine.
  bool engineEnabled() const { return engineEnabled_.get(); }
  LoginItemStatus launchStatus() const { return launchStatus_.get(); }
  // Set by start() when the rule file could not be used; never cleared.
  const std::optional<StoreProblem>& storeProblem() const { return storeProblem_.get(); }
  bool showSourceLabel() const { return showSourceLabel_.get(); }
  bool onboardingCompleted() const { return onboardingCompleted_.get(); }
  // Verified switches since launch.
  std::int64_t switchCount() const { return switchCount_.get(); }
  // Known input tools found running when recording last started.
  const std::vector<KnownApp>& detectedApps() const { return detectedApps_.get(); }
  // Where the last report was saved; none until a save succeeds, and again
  // after a save that failed.
  const std::optional<std::string>& lastSavedReport() const { return lastSavedReport_.get(); }
  // The report went to the pasteboard since recording last started.
  bool reportCopied() const { return reportCopied_.get(); }

  const std::string& appVersion() const { return appVersion_; }
  const std::shared_ptr<DiagnosticsRecorder>& diagnostics() const { return diagnostics_; }
  const std::shared_ptr<DiagnosticsFeed>& diagnosticsFeed() const { return diagnosticsFeed_; }

  // ---- Shortcut recording ----------------------------------------------------

  // For the settings views' shortcut recorders and their time-outs.
  const std::shared_ptr<platform::EventMonitors>& eventMonitors() const { return eventMonitors_; }
  void schedule(double seconds, std::function<void()> action) const;

  // ---- Start and the system's events -------------------------------------

  // Loads the rules (recording a store problem when the file cannot be
  // used), applies them to the engine and starts it when enabled. Once.
  void start();
  // Sleep, wake, screen lock and session changes, for the engine.
  void systemEvent(SystemEvent event);
  // The set of enabled input sources changed.
  void sourcesChanged();
  // Another application came to the front; none when it has no bundle id.
  // The engine learns whether it shows another computer (the features that
  // follow the application in front watch it themselves).
  void frontmostAppChanged(const std::optional<std::string>& bundleID);
  // The selected input source may have changed.
  void currentSourceChanged();

  // ---- Input sources and rules as shown -----------------------------------

  // None when no source is current or the current one is not enabled.
  std::optional<InputSourceInfo> currentSource() const;
  std::optional<std::string> currentSourceName() const;
  // The short text of the status item for the current source.
  std::optional<std::string> currentSourceLabel() const;
  // "Right Command  ABC ⇄ 2-Set Korean".
  std::string ruleLine(const Rule& rule) const;
  // Whether the rule's sources can still be selected.
  RuleHealth health(const Rule& rule) const;
  ShortcutKey guestSwitchKey() const { return guestKey; }

  // ---- Rule editing ---------------------------------------------------------

  // The sources a rule may use: the enabled ones that can be selected.
  std::vector<InputSourceInfo> selectableSources() const;
  // False while the rule file is unusable.
  bool canEditRules() const { return !storeProblem_.get().has_value(); }
  // Live validation of a rule being made; stores nothing.
  std::vector<RuleIssue> previewIssues(const Trigger& trigger, const InputSourceInfo& a,
                                       const InputSourceInfo& b) const;
  std::vector<RuleIssue> previewIssues(ModifierKey trigger, const InputSourceInfo& a, const InputSourceInfo& b) const;
  std::optional<RuleWarning> warning(const Trigger& trigger, bool enabled, bool switchOnPress) const;
  // Whether the system already uses the combination.
  bool systemShortcutConflict(const ShortcutKey& shortcut) const { return systemShortcutConflict_(shortcut); }
  EditResult addRule(const Trigger& trigger, const InputSourceInfo& a, const InputSourceInfo& b);
  EditResult addRule(ModifierKey trigger, const InputSourceInfo& a, const InputSourceInfo& b);
  EditResult updateSources(const std::string& ruleID, const InputSourceInfo& a, const InputSourceInfo& b);
  // True when the rule was deleted / the change stored.
  bool removeRule(const std::string& id);
  bool setRuleEnabled(const std::string& id, bool enabled);
  // The rule whose trigger sends the guest key: the stored choice while it
  // names an enabled rule, else the first enabled rule.
  std::optional<std::string> guestPrimaryRuleId() const;
  void setGuestPrimary(const std::string& ruleId);
  // Records the next modifier tap; false (and no capture) unless the engine
  // runs.
  bool captureTrigger(std::function<void(ModifierKey)> onKey);
  void cancelCapture();

  // ---- Preferences, login item, onboarding, permissions ----------------------

  void setEngineEnabled(bool enabled);
  void setShowSourceLabel(bool show);
  // The published status is what the system reports afterwards, never the
  // value asked for; a refusal is dropped.
  void setLaunchAtLogin(bool enabled);
  void markOnboardingCompleted();
  void resetOnboarding();
  bool accessibilityGranted() const;
  // The system's prompt, then the System Settings page.
  void requestAccessibilityAccess();
  void requestInputMonitoringAccess();
  void openInputMonitoringSettings();
  void openAccessibilitySettings();
  void openLoginItemsSettings();
  // The panes' buttons that open the two permission pages; they hold the
  // model weakly, so that a view outliving it does nothing.
  static PrivacyPanes privacyPanes(const std::shared_ptr<AppModel>& model);
  // The 2-second retry: starts an enabled engine that a missing permission
  // or a disabled tap left degraded, and retries the shortcut tap.
  void retryPermissionIfNeeded();

  // ---- Diagnostics and the report --------------------------------------------

  // Showing the diagnostics starts a fresh recording; hiding freezes it.
  void setDiagnosticsVisible(bool visible);
  // The key of the first enabled modifier-tap rule.
  std::optional<ModifierKey> probeTrigger() const;
  // From now on, presses count for the probe.
  void startProbe();
  std::optional<ProbeResult> probeResult() const;
  std::vector<ConflictWarning> diagnosticWarnings() const;
  // The whole report, as it would be saved now.
  std::string buildReport() const;
  // Through the save panel, proposing "Pommelbox-report-<date>.txt".
  void saveReport();
  void copyReport();
  // Copies the report and opens a mail to the maker that asks to paste it.
  void composeReportMail();

  // ---- The menu bar ------------------------------------------------------------

  StatusLine statusLine() const;
  // The two labels of the rule pair that the current source belongs to.
  std::optional<StatusBadge> currentSourcePair() const;
  StatusItemAppearance statusItemAppearance() const;
  // A fresh snapshot for the status menu, asked of every controller now.
  MenuState menuState() const;
  // Carries out a menu row; settings, bug report, feedback and quit are the
  // status item's own and do nothing here.
  void perform(const MenuAction& action);

  AppModel(platform::Passkey<AppModel>, Dependencies dependencies);

 private:
  void connect();
  void handle(const EngineEvent& event);
  void setRules(std::vector<Rule> rules);
  void refreshSourceList();
  void refreshEngineState();
  void rulesChanged();
  std::string label(const InputSourceRef& ref) const;
  std::string currentName(const InputSourceRef& ref) const;
  const InputSourceInfo* enabledSource(const std::string& id) const;
  Rule candidate(std::string id, const Trigger& trigger, const InputSourceInfo& a, const InputSourceInfo& b) const;
  EditResult applyEdit(const std::function<void()>& change);

  // Published state.
  platform::Published<std::vector<Rule>> rules_{this};
  platform::Published<std::vector<InputSourceInfo>> sources_{this};
  platform::Published<std::optional<std::string>> currentSourceID_{this};
  platform::Published<EngineState> engineState_{this, EngineState::stopped()};
  platform::Published<ShortcutStatus> shortcutStatus_{this, ShortcutStatus::notNeeded};
  platform::Published<bool> engineEnabled_{this, true};
  platform::Published<LoginItemStatus> launchStatus_{this, LoginItemStatus::disabled};
  platform::Published<std::optional<StoreProblem>> storeProblem_{this};
  platform::Published<bool> showSourceLabel_{this, true};
  platform::Published<bool> onboardingCompleted_{this, false};
  platform::Published<std::int64_t> switchCount_{this, 0};
  platform::Published<std::vector<KnownApp>> detectedApps_{this};
  platform::Published<std::optional<std::string>> lastSavedReport_{this};
  platform::Published<bool> reportCopied_{this, false};

  std::string appVersion_;
  std::shared_ptr<DiagnosticsRecorder> diagnostics_;
  std::shared_ptr<DiagnosticsFeed> diagnosticsFeed_;

  // Services.
  std::shared_ptr<RuleStore> store_;
  std::shared_ptr<EngineControlling> engine_;
  std::shared_ptr<InputSourceDirectory> directory_;
  std::shared_ptr<LoginItemControlling> loginItem_;
  std::shared_ptr<SystemSettingsOpening> settings_;
  std::shared_ptr<AppPreferences> preferences_;
  ShortcutConflictTest systemShortcutConflict_;
  std::shared_ptr<RunningAppsProviding> runningApps_;
  std::shared_ptr<ReportDelivering> reportDelivery_;
  DiagnosticsEnvironment environment_;
  std::optional<double> probeStart_;  // uptime at which the probe started

  // Features.
  std::vector<MenuPart> menuParts_;
  std::vector<std::function<void(const std::optional<std::string>&)>> sourceFollowers_;
  std::vector<std::function<void(const std::vector<Rule>&)>> ruleFollowers_;
  std::vector<std::shared_ptr<platform::ObservableObject>> relayed_;
  std::shared_ptr<platform::EventMonitors> eventMonitors_;
  std::function<void(double, std::function<void()>)> schedule_;

  // The relays of those objects' change announcements.
  std::vector<platform::Subscription> relays_;
};

}  // namespace pommelbox
