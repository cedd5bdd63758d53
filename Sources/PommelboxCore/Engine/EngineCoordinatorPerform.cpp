// Performing a recognised rule: the last step of a trigger's road, run by
// the drain on the main thread after the tap callback returned.

#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/InputSources/InputSourceService.h"
#include "PommelboxCore/InputSources/PommelIMEIdentifiers.h"
#include "PommelboxCore/Taps/GuestKeySending.h"

namespace pommelbox {

bool EngineCoordinator::isGuestPrimary(const Rule& rule) const {
  const RulePtr primary = guestPrimaryRule();
  return primary && primary->id == rule.id;
}

bool EngineCoordinator::imeActed(IMEActions list) const {
  // A copy: one that is asked may end its own token or another's.
  const auto actions = this->*list;
  for (const auto& action : actions)
    if (*action && (*action)()) return true;
  return false;
}

void EngineCoordinator::perform(const Rule& rule) {
  if (state_ != EngineState::running()) return;

  if (frontmostRemoteKind_ && skipsLocalSwitchInRemoteApps_) {
    if (*frontmostRemoteKind_ == RemoteApps::Kind::remoteScreen || !guestKeyEnabled_ || !isGuestPrimary(rule)) {
      deliver(EngineEvent{EngineEvent::RuleSkipped{rule.id, SkipReason{SkipReason::RemoteApp{}}}});
      return;
    }
    const ShortcutKey key = guestKey_;
    if (!guestKeySender_ || !guestKeySender_->send(key)) {
      deliver(EngineEvent{EngineEvent::RuleSkipped{rule.id, SkipReason{SkipReason::GuestKeyUnavailable{}}}});
      return;
    }
    deliver(EngineEvent{EngineEvent::GuestKeySent{rule.id, key}});
    return;
  }

  const std::optional<std::string> first = service_->currentID();
  const bool imeCurrent =
      first && PommelIMEBridge::isIMESource(std::optional<std::string_view>(std::string_view(*first)));
  if (imeCurrent) {
    if (imeActed(&EngineCoordinator::imeLanguageToggles_)) {
      deliver(EngineEvent{EngineEvent::Switched{rule.id, first, *first, true, 0}});
      return;
    }
  } else if (imeActed(&EngineCoordinator::imeSelects_)) {
    deliver(EngineEvent{EngineEvent::Switched{rule.id, first, std::string(PommelIMEBridge::inputSourceID), true, 0}});
    return;
  }

  std::vector<std::string> missing;
  for (const std::string* id : {&rule.action.sourceA.sourceId, &rule.action.sourceB.sourceId}) {
    if (!availableIDs_.contains(*id)) missing.push_back(*id);
  }
  if (!missing.empty()) {
    deliver(EngineEvent{EngineEvent::RuleSkipped{rule.id, SkipReason{SkipReason::BrokenSource{std::move(missing)}}}});
    return;
  }

  const std::optional<std::string> current = service_->currentID();
  const std::string target =
      SwitchPlanner::target(rule.action.sourceA.sourceId, rule.action.sourceB.sourceId, current, pending_, clock_());
  const std::uint64_t resetsBefore = resetCount_;
  const SwitchOutcome outcome = service_->switchTo(target);
  // A reset while the switch was verified (stop, a new configuration, a
  // system event arriving on the main queue) dropped every pending switch;
  // this one must not come back after it.
  const bool resetMeanwhile = resetCount_ != resetsBefore;
  if (outcome.result != SelectResult::selected()) {
    pending_.reset();
    deliver(EngineEvent{EngineEvent::SwitchFailed{rule.id, target, outcome.result}});
    return;
  }
  if (outcome.verified || resetMeanwhile) {
    pending_.reset();
  } else {
    pending_ = PendingSwitch{target, clock_()};
  }
  deliver(EngineEvent{EngineEvent::Switched{rule.id, current, target, outcome.verified, outcome.latencyMs}});
}

}  // namespace pommelbox
