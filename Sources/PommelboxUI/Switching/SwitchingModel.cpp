/*
 * Implements the model's state flow. start() loads the rule store, turning a failure into a
 * StoreProblem, installs the engine's event handler, publishes sources and rules, and only then
 * may start the engine. Engine events, system notifications and directory changes each land in a
 * method that sets a Published field, which announces the change. The read-only helpers derive
 * labels, badges, the status line and rule lines from the published rules and sources. Registered
 * OwnSourceLabels are asked first, in registration order.
 */
#include "PommelboxUI/Switching/SwitchingModel.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <utility>

#include "Platform/Events/EventMonitors.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Engine/EngineControlling.h"
#include "PommelboxCore/Focus/RemoteApps.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"
#include "PommelboxUI/Switching/InputSourceDirectory.h"

namespace pommelbox {

std::shared_ptr<SwitchingModel> SwitchingModel::create(Dependencies dependencies) {
  const Dependencies& d = dependencies;
  // Event monitors and schedule may be missing: the constructor supplies monitors of its own, and
  // schedule() skips a missing scheduler.
  if (!d.store || !d.engine || !d.directory || !d.permissions || !d.preferences || !d.systemShortcutConflict)
    throw std::invalid_argument(
        "SwitchingModel needs its rule store, engine, directory, permissions, preferences and system shortcut test");
  return std::make_shared<SwitchingModel>(platform::Passkey<SwitchingModel>{}, std::move(dependencies));
}

SwitchingModel::SwitchingModel(platform::Passkey<SwitchingModel>, Dependencies d)
    : store_(std::move(d.store)),
      engine_(std::move(d.engine)),
      directory_(std::move(d.directory)),
      permissions_(std::move(d.permissions)),
      preferences_(std::move(d.preferences)),
      systemShortcutConflict_(std::move(d.systemShortcutConflict)),
      eventMonitors_(d.eventMonitors ? std::move(d.eventMonitors) : std::make_shared<platform::EventMonitors>()),
      schedule_(std::move(d.schedule)) {
  // The guest key and guest rule reach the engine here, so they are in place before start() can
  // run it.
  engineEnabled_.set(preferences_->engineEnabled());
  engine_->setGuestKey(guestKey);
  engine_->setGuestPrimaryRuleId(preferences_->guestPrimaryRuleId());
}

platform::Subscription SwitchingModel::followRules(std::function<void(const std::vector<Rule>&)> follower) {
  // Duplicates are not dropped, so a follower hears every set, even of equal rules.
  return rules_.subscribe(std::move(follower), {.dropDuplicates = false, .queue = nullptr});
}

platform::Subscription SwitchingModel::followSelectedLabel(
    std::function<void(const std::optional<std::string>&)> follower) {
  return selectedLabel_.subscribe(std::move(follower), {.dropDuplicates = false, .queue = nullptr});
}

platform::Subscription SwitchingModel::labelOwnSources(OwnSourceLabels labels) {
  // The list holds the entry shared and the token holds it weakly, so releasing the token erases
  // exactly this entry. A token that outlives the model does nothing.
  auto entry = std::make_shared<const OwnSourceLabels>(std::move(labels));
  ownLabels_.push_back(entry);
  return platform::Subscription([weak = weak_from_this(), registered = std::weak_ptr<const OwnSourceLabels>(entry)] {
    const auto model = weak.lock();
    const auto gone = registered.lock();
    if (model && gone) std::erase(model->ownLabels_, gone);
  });
}

void SwitchingModel::start() {
  // A load failure does not end start(): the problem is recorded, and the engine is still
  // configured from whatever config() then holds.
  try {
    store_->load();
  } catch (const RuleStore::StoreError& error) {
    // Corrupt keeps the backup path and a newer schema keeps its version. Any other store error,
    // or any other exception, is kept as Unreadable with its text.
    if (const auto* corrupt = error.as<RuleStore::StoreError::Corrupt>())
      storeProblem_.set(StoreProblem{StoreProblem::Corrupt{corrupt->backupPath}});
    else if (const auto* newer = error.as<RuleStore::StoreError::UnsupportedSchemaVersion>())
      storeProblem_.set(StoreProblem{StoreProblem::NewerVersion{newer->version}});
    else
      storeProblem_.set(StoreProblem{StoreProblem::Unreadable{error.what()}});
  } catch (const std::exception& error) {
    storeProblem_.set(StoreProblem{StoreProblem::Unreadable{error.what()}});
  }

  // Installed before apply and start, so events from the first run reach handle. It is weak, so
  // the engine does not keep the model alive.
  engine_->setOnEvent([weak = weak_from_this()](const EngineEvent& event) {
    if (auto model = weak.lock()) model->handle(event);
  });
  refreshSourceList();
  setRules(store_->config().rules);
  engine_->apply(store_->config());
  if (engineEnabled_.get()) engine_->start();
  refreshEngineState();
}

void SwitchingModel::handle(const EngineEvent& event) {
  if (const auto* changed = event.as<EngineEvent::StateChanged>()) {
    engineState_.set(changed->state);
  } else if (const auto* switched = event.as<EngineEvent::Switched>()) {
    // Only verified switches are counted, but every switch rereads the selected source.
    if (switched->verified) switchCount_.set(switchCount_.get() + 1);
    currentSourceChanged();
  } else if (const auto* status = event.as<EngineEvent::ShortcutStatusChanged>()) {
    shortcutStatus_.set(status->status);
  }
  // Failures, suppressions, skips, guest keys and resets are the recorder's.
}

void SwitchingModel::setRules(std::vector<Rule> rules) { rules_.set(std::move(rules)); }

void SwitchingModel::systemEvent(SystemEvent event) { engine_->handle(event); }

void SwitchingModel::sourcesChanged() {
  refreshSourceList();
  engine_->refreshSources();
}

void SwitchingModel::frontmostAppChanged(const std::optional<std::string>& bundleID) {
  engine_->setFrontmostRemoteKind(RemoteApps::kind(bundleID.value_or(std::string())));
}

void SwitchingModel::schedule(double seconds, std::function<void()> action) const {
  if (schedule_) schedule_(seconds, std::move(action));
}

void SwitchingModel::currentSourceChanged() {
  const std::optional<std::string> id = directory_->currentID();
  // Compared before the set, so label followers hear only a real change of source while
  // currentSourceID_ is set every time.
  const bool changed = id != currentSourceID_.get();
  currentSourceID_.set(id);
  if (changed) selectedLabel_.set(currentSourceLabel());
}

void SwitchingModel::setEngineEnabled(bool enabled) {
  engineEnabled_.set(enabled);
  // Stored in the preferences too, so the constructor reads the choice back at the next launch.
  preferences_->engineEnabled.set(enabled);
  if (enabled)
    engine_->start();
  else
    engine_->stop();
  refreshEngineState();
}

void SwitchingModel::retryPermissionIfNeeded() {
  if (!engineEnabled_.get()) return;
  // A stopped engine is the user's or the start's business, a running one
  // needs no start; only a degraded one waits for a permission.
  if (engine_->state().kind == EngineState::Case::degraded) engine_->start();
  engine_->retryShortcutIfNeeded();
  refreshEngineState();
}

void SwitchingModel::refreshSourceList() {
  sources_.set(directory_->enabledSources());
  // Sets the id without touching selectedLabel_, which only currentSourceChanged updates.
  currentSourceID_.set(directory_->currentID());
}

void SwitchingModel::refreshEngineState() {
  engineState_.set(engine_->state());
  shortcutStatus_.set(engine_->shortcutStatus());
}

// Linear search by id over the published enabled list; the pointer points into that list.
const InputSourceInfo* SwitchingModel::enabledSource(const std::string& id) const {
  for (const InputSourceInfo& source : sources_.get())
    if (source.id == id) return &source;
  return nullptr;
}

std::optional<InputSourceInfo> SwitchingModel::currentSource() const {
  const auto& id = currentSourceID_.get();
  if (!id) return std::nullopt;
  // A selected source missing from the enabled list counts as none.
  if (const InputSourceInfo* source = enabledSource(*id)) return *source;
  return std::nullopt;
}

std::optional<std::string> SwitchingModel::currentSourceName() const {
  if (auto source = currentSource()) return source->name;
  return std::nullopt;
}

std::optional<std::string> SwitchingModel::currentSourceLabel() const {
  const auto source = currentSource();
  if (!source) return std::nullopt;
  // A source a module owns may be labelled its own way (the app's input
  // method after the language it types).
  for (const auto& own : ownLabels_) {
    // A registration without a label function, or one answering none for this id, is skipped; the
    // first answer wins.
    if (!own->label) continue;
    if (auto label = own->label(source->id)) return label;
  }
  return SourceLabel::label(source->id, source->languages, source->name);
}

std::optional<StatusBadge> SwitchingModel::currentSourcePair() const {
  const auto& current = currentSourceID_.get();
  if (!current) return std::nullopt;
  // A source a module owns may carry a badge of its own (the app's input
  // method, ready and heard from: its two languages).
  for (const auto& own : ownLabels_) {
    if (!own->badge) continue;
    if (auto badge = own->badge(*current)) return badge;
  }
  // Otherwise the first enabled rule in file order that has the current source as A or B; the flag
  // says whether it is A. With ABC⇄Korean before ABC⇄Japanese and ABC selected, the first pair is
  // shown.
  for (const Rule& rule : rules_.get()) {
    if (!rule.enabled) continue;
    const InputSourceRef& a = rule.action.sourceA;
    const InputSourceRef& b = rule.action.sourceB;
    if (a.sourceId == *current || b.sourceId == *current)
      return StatusBadge{label(a), label(b), a.sourceId == *current};
  }
  return std::nullopt;
}

StatusLine SwitchingModel::statusLine() const {
  // A store problem outranks a paused switch, which outranks the engine's state; only a running
  // engine looks at the shortcut status.
  if (storeProblem_.get()) return StatusLine::configProblem;
  if (!engineEnabled_.get()) return StatusLine::paused;
  const EngineState state = engineState_.get();
  switch (state.kind) {
    // A stopped engine with the switch on reads as starting.
    case EngineState::Case::stopped: return StatusLine::starting;
    case EngineState::Case::degraded:
      return state.reason == DegradedReason::permissionMissing ? StatusLine::permissionMissing
                                                               : StatusLine::tapDisabled;
    case EngineState::Case::running: break;
  }
  return shortcutStatus_.get() == ShortcutStatus::unavailable ? StatusLine::accessibilityMissing : StatusLine::ok;
}

std::string SwitchingModel::label(const InputSourceRef& ref) const {
  if (const InputSourceInfo* source = enabledSource(ref.sourceId))
    return SourceLabel::label(source->id, source->languages, source->name);
  // A source that is no longer enabled is labelled from the rule's stored id and name, with no
  // languages.
  return SourceLabel::label(ref.sourceId, {}, ref.displayName);
}

std::string SwitchingModel::currentName(const InputSourceRef& ref) const {
  if (const InputSourceInfo* source = enabledSource(ref.sourceId)) return source->name;
  return ref.displayName;
}

std::string SwitchingModel::ruleLine(const Rule& rule) const {
  // Each name comes from the enabled source when present, else from the name stored in the rule.
  return L10n::triggerName(rule.trigger) + "  " + currentName(rule.action.sourceA) + " \u21C4 " +
         currentName(rule.action.sourceB);
}

RuleHealth SwitchingModel::health(const Rule& rule) const {
  // Health counts only sources that are selectable, not merely enabled.
  std::set<std::string> available;
  for (const InputSourceInfo& source : selectableSources()) available.insert(source.id);
  return RuleHealthChecker::health(rule, available);
}

}  // namespace pommelbox
