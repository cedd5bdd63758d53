#pragma once
// The input engine. Receives every key and mouse event of the session from
// the listen-only tap and every key-down and key-up from the active tap,
// recognises the triggers of the enabled rules (a modifier tap, a modifier
// pressed for a switch-on-press rule, a shortcut), and performs the matched
// rule after the tap callback has returned: a verified switch between the
// rule's two input sources, the program's input method acting instead, the
// guest key posted into a virtual machine, or a skip. Every outcome is one
// EngineEvent, handed to the diagnostics recorder and then to `onEvent`.
//
// Everything runs on the main thread. Tap callbacks only read tables, decide
// and queue; the queue is drained by work handed to `schedule`. A switch
// spins the main run loop while it verifies, so tap callbacks and main-queue
// work (even stop() or apply()) can run in the middle of a drain.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Engine/EngineControlling.h"
#include "PommelboxCore/Engine/SwitchPlanner.h"
#include "PommelboxCore/Keys/EventNormalizer.h"
#include "PommelboxCore/Keys/KeyStateMachine.h"
#include "PommelboxCore/Keys/ShortcutMatcher.h"
#include "PommelboxCore/Taps/EventSource.h"

namespace pommelbox {

class DiagnosticsRecorder;
class GuestKeySending;
class InputSourceService;
class SecureInputProviding;
enum class KeyVerdict : std::uint8_t;

class EngineCoordinator final : public EngineControlling, public std::enable_shared_from_this<EngineCoordinator> {
 public:
  using Clock = std::function<double()>;
  using Scheduler = std::function<void(std::function<void()>)>;

  static constexpr double defaultCaptureTimeout = 15.0;

  struct Dependencies {
    std::shared_ptr<EventSource> source;             // the listen-only tap
    std::shared_ptr<ShortcutSource> shortcutSource;  // the active tap; null: no shortcut triggers
    std::shared_ptr<InputSourceService> service;
    std::shared_ptr<SecureInputProviding> secureInput;
    std::shared_ptr<GuestKeySending> guestKeySender;  // may be null
    double tapMax = 0.5;
    Clock clock;         // empty: the system uptime
    Scheduler schedule;  // async on the main queue; required
    // Where every event and outcome is recorded; may be null (setDiagnostics).
    std::shared_ptr<DiagnosticsRecorder> diagnostics;
  };

  // Installs the engine's callbacks on the taps (each holding the engine
  // weakly); starts nothing.
  static std::shared_ptr<EngineCoordinator> create(Dependencies dependencies);
  ~EngineCoordinator() override;
  EngineCoordinator(const EngineCoordinator&) = delete;
  EngineCoordinator& operator=(const EngineCoordinator&) = delete;

  // EngineControlling.
  EngineState state() const override { return state_; }
  ShortcutStatus shortcutStatus() const override { return shortcutStatus_; }
  const EventCallback& onEvent() const override { return onEvent_; }
  void setOnEvent(EventCallback callback) override { onEvent_ = std::move(callback); }
  // False once the clock passed the capture's deadline, even before an event
  // arrived to end it.
  bool isCapturing() const override;
  std::shared_ptr<DiagnosticsRecorder> diagnostics() const override { return diagnostics_; }
  void setDiagnostics(std::shared_ptr<DiagnosticsRecorder> recorder) override;
  std::optional<RemoteApps::Kind> frontmostRemoteKind() const override { return frontmostRemoteKind_; }
  void setFrontmostRemoteKind(std::optional<RemoteApps::Kind> kind) override;
  ShortcutKey guestKey() const override { return guestKey_; }
  void setGuestKey(ShortcutKey key) override { guestKey_ = key; }
  const std::optional<std::string>& guestPrimaryRuleId() const override { return guestPrimaryRuleId_; }
  void setGuestPrimaryRuleId(std::optional<std::string> id) override;
  void start() override;
  void stop() override;
  void apply(const Config& config) override;
  void refreshSources() override;
  void retryShortcutIfNeeded() override;
  void handle(SystemEvent event) override;
  void beginTriggerCapture(CaptureHandler handler) override;
  void cancelTriggerCapture() override;

  // Further members the app uses.
  void beginTriggerCapture(double timeout, CaptureHandler handler);
  bool guestKeyEnabled() const { return guestKeyEnabled_; }
  void setGuestKeyEnabled(bool enabled) { guestKeyEnabled_ = enabled; }
  bool skipsLocalSwitchInRemoteApps() const { return skipsLocalSwitchInRemoteApps_; }
  void setSkipsLocalSwitchInRemoteApps(bool skips) { skipsLocalSwitchInRemoteApps_ = skips; }
  // What may act instead of a switch, for as long as its token lives:
  // `toggle` toggles the language of the program's input method while that
  // is current, `select` selects the input method while another source is
  // current and the user prefers it; each answers whether it acted. They are
  // asked in the order they were added until one acts. Bind them with
  // weakCallback().
  platform::Subscription addIMELanguageToggle(std::function<bool()> toggle);
  platform::Subscription addIMESelect(std::function<bool()> select);
  bool isRemoteAppFrontmost() const { return frontmostRemoteKind_.has_value(); }
  void setRemoteAppFrontmost(bool frontmost);

  // What tests and the diagnostics look at.
  std::size_t queuedRuleCount() const { return queue_.size(); }
  const std::optional<PendingSwitch>& pendingSwitch() const { return pending_; }
  ModifierSet pressActive() const { return pressActive_; }

  // The tap entry points. `process` takes every raw event of the listen-only
  // tap; `processShortcut` every key event of the active tap and answers
  // whether to swallow it. Public for the benchmark; the taps call them.
  void process(RawEvent raw);
  bool processShortcut(const ShortcutInput& input);

 private:
  struct PrivateTag {};

 public:
  EngineCoordinator(PrivateTag, Dependencies dependencies);

 private:
  using RulePtr = std::shared_ptr<const Rule>;

  void installCallbacks();
  void setState(EngineState state);
  void setShortcutStatus(ShortcutStatus status);
  void setPressActive(ModifierSet keys);
  void deliver(EngineEvent event);
  void recordVerdict(const KeyEvent& event, KeyVerdict verdict);
  // The phases of `process`, in order. Inline, and defined beside it in the
  // one file that calls them, so that the split costs the per-event path no
  // calls.
  inline void captureTrigger(const KeyEvent& event);
  inline bool applyPressRules(const KeyEvent& event);
  inline void applyTapRules(const KeyEvent& event);
  void listenTapDisabled(bool reenabled);
  void activeTapDisabled(bool reenabled);
  void syncShortcutSource();
  void resetShortcutMatchers();
  void rebuildGuestShortcutMatcher();
  void reset(ResetReason reason);
  bool lapseCaptureIfExpired();
  void enqueue(const RulePtr& rule);
  void drain();
  void perform(const Rule& rule);
  using IMEActions = std::vector<std::shared_ptr<const std::function<bool()>>> EngineCoordinator::*;
  platform::Subscription addIMEAction(IMEActions list, std::function<bool()> action);
  // Whether one of `list` acted.
  bool imeActed(IMEActions list) const;
  RulePtr guestPrimaryRule() const;
  bool isGuestPrimary(const Rule& rule) const;
  const RulePtr* shortcutRule(const ShortcutKey& key) const;

  // Given.
  std::shared_ptr<EventSource> source_;
  std::shared_ptr<ShortcutSource> shortcutSource_;
  ModifierStripping* stripping_ = nullptr;  // the active tap, when it strips modifiers
  std::shared_ptr<InputSourceService> service_;
  std::shared_ptr<SecureInputProviding> secureInput_;
  std::shared_ptr<GuestKeySending> guestKeySender_;
  double tapMax_;
  Clock clock_;
  Scheduler schedule_;

  // Published state and settings.
  EngineState state_ = EngineState::stopped();
  ShortcutStatus shortcutStatus_ = ShortcutStatus::notNeeded;
  EventCallback onEvent_;
  std::shared_ptr<DiagnosticsRecorder> diagnostics_;
  std::optional<RemoteApps::Kind> frontmostRemoteKind_;
  ShortcutKey guestKey_{49, ModifierSet{ModifierKey::leftControl}};
  bool guestKeyEnabled_ = true;
  std::optional<std::string> guestPrimaryRuleId_;
  bool skipsLocalSwitchInRemoteApps_ = true;
  std::vector<std::shared_ptr<const std::function<bool()>>> imeLanguageToggles_;
  std::vector<std::shared_ptr<const std::function<bool()>>> imeSelects_;

  // Tables built by apply().
  std::vector<RulePtr> enabledRules_;
  std::array<RulePtr, 8> rulesByKey_{};
  std::array<RulePtr, 8> pressRules_{};
  ModifierSet pressKeys_;
  std::vector<std::pair<ShortcutKey, RulePtr>> shortcutRules_;
  ShortcutMatcher shortcutMatcher_{{}};
  ShortcutMatcher guestShortcutMatcher_{{}};
  std::unordered_set<std::string> availableIDs_;

  // Key state.
  EventNormalizer normalizer_;
  KeyStateMachine machine_;
  KeyStateMachine captureMachine_;
  ModifierSet pressActive_;
  ModifierSet secureAtDown_;
  CaptureHandler captureHandler_;
  double captureDeadline_ = 0;
  bool isRefeeding_ = false;

  // The queue of recognised rules and the last unverified switch.
  std::vector<RulePtr> queue_;
  bool isDraining_ = false;
  std::optional<PendingSwitch> pending_;
  // Raised by every reset, so that a switch that was under way when the key
  // state was dropped leaves no pending switch behind.
  std::uint64_t resetCount_ = 0;
};

}  // namespace pommelbox
