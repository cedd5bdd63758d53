#pragma once
// The app's view of input-source switching: the rules of the rule file, the
// enabled input sources and the selected one, the engine's state and
// shortcut status, the user's master switch, why the rule file did not
// load, and the verified switches since launch. Every rule edit after
// launch goes through it, as do the trigger capture and the guest key's
// rule; it forwards the system's events, the application in front and the
// changes of the sources to the engine. The engine's module owns it
// (SwitchingFeature), and the Switching pane, the add-rule sheet, the
// onboarding, the diagnostics and the status menu read it.
//
// Its published state changes only through its own operations, each of
// which announces the change on objectWillChange() before it returns.
// Whoever follows the rules or the selected source's label subscribes:
//
//   rules_ = switching->followRules([keys](const std::vector<Rule>& rules) { keys->rulesChanged(rules); });
//
// A module that labels a source of its own in the menu bar registers how
// (labelOwnSources); each registration lasts as long as its token.
//
// Main thread only; nothing is locked. Callbacks the model installs on
// other objects hold it weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Config/RuleValidator.h"
#include "PommelboxCore/Engine/EngineState.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/System/SystemEvent.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"

namespace platform {
class EventMonitors;
}

namespace pommelbox {

class AppPreferences;
class EngineControlling;
class InputSourceDirectory;
class RuleStore;
class SystemSettingsOpening;
struct EngineEvent;

class SwitchingModel final : public platform::ObservableObject, public std::enable_shared_from_this<SwitchingModel> {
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

  // How a module labels an input source that is its own: the status item's
  // label (when the source is enabled) and badge; none: the source's usual
  // ones.
  struct OwnSourceLabels {
    std::function<std::optional<std::string>(const std::string& sourceID)> label;
    std::function<std::optional<StatusBadge>(const std::string& sourceID)> badge;
  };

  struct Dependencies {
    std::shared_ptr<RuleStore> store;
    std::shared_ptr<EngineControlling> engine;
    std::shared_ptr<InputSourceDirectory> directory;
    // Accessibility, which a shortcut rule needs: whether granted, and the
    // request.
    std::shared_ptr<SystemSettingsOpening> permissions;
    // The master switch and the guest key's rule.
    std::shared_ptr<AppPreferences> preferences;
    // Whether the system already uses a combination, as the machine the
    // model runs on keeps its symbolic hot keys
    // (SystemShortcutConflict::conflictTestIn over its services' domain).
    ShortcutConflictTest systemShortcutConflict;
    // What the add-rule sheet records shortcuts with: the app's local event
    // monitors (none: a set of its own that sees no keys), and where a
    // recording's time-out runs (empty: it never runs).
    std::shared_ptr<platform::EventMonitors> eventMonitors;
    std::function<void(double seconds, std::function<void()> action)> schedule;
  };

  // Reads the preferences and hands the engine the guest key and the guest
  // rule; no other input or output, and the engine is neither started nor
  // stopped. Throws std::invalid_argument when a dependency is missing.
  static std::shared_ptr<SwitchingModel> create(Dependencies dependencies);
  SwitchingModel(platform::Passkey<SwitchingModel>, Dependencies dependencies);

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
  // Set by start() when the rule file could not be used; never cleared.
  const std::optional<StoreProblem>& storeProblem() const { return storeProblem_.get(); }
  // Verified switches since launch.
  std::int64_t switchCount() const { return switchCount_.get(); }

  // ---- Followers ---------------------------------------------------------------

  // Told the rules each time they are set (at the start and after every
  // change), synchronously, before the change that set them returns.
  platform::Subscription followRules(std::function<void(const std::vector<Rule>& rules)> follower);
  // Told the short label of the selected source (none: no source) each
  // time another one is selected, synchronously.
  platform::Subscription followSelectedLabel(std::function<void(const std::optional<std::string>& label)> follower);
  // For as long as the token lives, `labels` may label a source; the first
  // registration that answers decides.
  platform::Subscription labelOwnSources(OwnSourceLabels labels);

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
  // The engine's master switch, remembered; the engine starts or stops.
  void setEngineEnabled(bool enabled);
  // The 2-second retry: starts an enabled engine that a missing permission
  // or a disabled tap left degraded, and retries the shortcut tap.
  void retryPermissionIfNeeded();

  // ---- Input sources and rules as shown -----------------------------------

  // None when no source is current or the current one is not enabled.
  std::optional<InputSourceInfo> currentSource() const;
  std::optional<std::string> currentSourceName() const;
  // The short text of the status item for the current source.
  std::optional<std::string> currentSourceLabel() const;
  // The two labels of the rule pair that the current source belongs to.
  std::optional<StatusBadge> currentSourcePair() const;
  // The one-line summary of the engine (StatusLine.h).
  StatusLine statusLine() const;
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
  // Asked of the system at every call.
  bool accessibilityGranted() const;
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

  // ---- Shortcut recording ----------------------------------------------------

  // For the add-rule sheet's shortcut recorder and its time-out.
  const std::shared_ptr<platform::EventMonitors>& eventMonitors() const { return eventMonitors_; }
  void schedule(double seconds, std::function<void()> action) const;

 private:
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
  platform::Published<std::optional<StoreProblem>> storeProblem_{this};
  platform::Published<std::int64_t> switchCount_{this, 0};
  // Not the model's own state: the label its followers are told, set at
  // each selection of another source.
  platform::Published<std::optional<std::string>> selectedLabel_;

  // Services.
  std::shared_ptr<RuleStore> store_;
  std::shared_ptr<EngineControlling> engine_;
  std::shared_ptr<InputSourceDirectory> directory_;
  std::shared_ptr<SystemSettingsOpening> permissions_;
  std::shared_ptr<AppPreferences> preferences_;
  ShortcutConflictTest systemShortcutConflict_;
  std::shared_ptr<platform::EventMonitors> eventMonitors_;
  std::function<void(double, std::function<void()>)> schedule_;

  // The modules' labels of their own sources, in the order registered.
  std::vector<std::shared_ptr<const OwnSourceLabels>> ownLabels_;
};

}  // namespace pommelbox
