/*
 * Implements AppModel. create() refuses any missing required dependency or clock, builds the model
 * and only then subscribes its relays. The constructor seeds the published state from the
 * preferences and configures the engine. start() loads the rule file, wires engine events, hands
 * the rules to the followers and the engine, and starts it. Afterwards engine events and system
 * callbacks update the published values through handle(), currentSourceChanged() and the refresh
 * helpers. The lookup helpers resolve a rule's source refs against the enabled sources, falling
 * back to the names stored in the rule.
 */
#include "PommelboxUI/App/AppModel.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "Platform/AppKit/EventMonitors.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineControlling.h"
#include "PommelboxCore/RemoteApps.h"
#include "PommelboxCore/SystemShortcutConflict.h"
#include "PommelboxUI/App/InputSourceDirectory.h"
#include "PommelboxUI/App/LoginItemControlling.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"

namespace pommelbox {

namespace {

// The message names what is missing, e.g. "AppModel needs a rule store".
template <class T>
void require(const std::shared_ptr<T>& dependency, const char* name) {
  if (!dependency) throw std::invalid_argument(std::string("AppModel needs ") + name);
}

}  // namespace

std::shared_ptr<AppModel> AppModel::create(Dependencies dependencies) {
  require(dependencies.store, "a rule store");
  require(dependencies.engine, "an engine");
  require(dependencies.directory, "an input-source directory");
  require(dependencies.loginItem, "a login item");
  require(dependencies.settings, "a settings opener");
  require(dependencies.preferences, "preferences");
  require(dependencies.diagnostics, "a diagnostics recorder");
  require(dependencies.runningApps, "a running-apps provider");
  require(dependencies.reportDelivery, "a report delivery");
  // Both clocks must be set; lacking either one is refused the same way.
  if (!dependencies.environment.uptime || !dependencies.environment.date)
    throw std::invalid_argument("AppModel needs the environment's clocks");
  // The passkey keeps the constructor callable only from AppModel while still letting make_shared
  // reach it.
  auto model = std::make_shared<AppModel>(platform::Passkey<AppModel>{}, std::move(dependencies));
  // connect() must follow construction: weak_from_this() is empty inside the constructor, so
  // relays made there would never find the model.
  model->connect();
  return model;
}

// An empty conflict test or monitor set is replaced by a default here, so systemShortcutConflict_
// and eventMonitors_ are never empty; schedule_ may stay empty.
AppModel::AppModel(platform::Passkey<AppModel>, Dependencies d)
    : appVersion_(std::move(d.appVersion)),
      diagnostics_(std::move(d.diagnostics)),
      diagnosticsFeed_(std::make_shared<DiagnosticsFeed>()),
      store_(std::move(d.store)),
      engine_(std::move(d.engine)),
      directory_(std::move(d.directory)),
      loginItem_(std::move(d.loginItem)),
      settings_(std::move(d.settings)),
      preferences_(std::move(d.preferences)),
      systemShortcutConflict_(d.systemShortcutConflict
                                  ? std::move(d.systemShortcutConflict)
                                  : ShortcutConflictTest(SystemShortcutConflict::conflictsWithSystem)),
      runningApps_(std::move(d.runningApps)),
      reportDelivery_(std::move(d.reportDelivery)),
      environment_(std::move(d.environment)),
      menuParts_(std::move(d.menuParts)),
      sourceFollowers_(std::move(d.sourceFollowers)),
      ruleFollowers_(std::move(d.ruleFollowers)),
      relayed_(std::move(d.relayed)),
      eventMonitors_(d.eventMonitors ? std::move(d.eventMonitors) : std::make_shared<platform::EventMonitors>()),
      schedule_(std::move(d.schedule)) {
  // No observer can be subscribed yet, so these sets only seed the values.
  engineEnabled_.set(preferences_->engineEnabled());
  showSourceLabel_.set(preferences_->showCurrentSourceLabel());
  onboardingCompleted_.set(preferences_->onboardingCompleted());

  engine_->setDiagnostics(diagnostics_);
  engine_->setGuestKey(guestKey);
  engine_->setGuestPrimaryRuleId(preferences_->guestPrimaryRuleId());

  // The callback holds the feed weakly and bumps its revision by one per recorder change; once the
  // feed is gone it does nothing.
  diagnostics_->onChange = [feed = std::weak_ptr<DiagnosticsFeed>(diagnosticsFeed_)] {
    if (auto f = feed.lock()) f->revision.set(f->revision.get() + 1);
  };
}

AppModel::~AppModel() {
  // The recorder may outlive the model (the engine holds it too).
  if (diagnostics_) diagnostics_->onChange = nullptr;
}

void AppModel::connect() {
  // Relayed synchronously and without dropping repeats: an observer of the
  // model alone must hear every change of these objects.
  for (const auto& relayed : relayed_) {
    // Null entries are skipped rather than refused.
    if (!relayed) continue;
    // Each subscription is kept in relays_, so the relay lasts as long as the model.
    relays_.push_back(relayed->objectWillChange().subscribe(
        [weak = weak_from_this()] {
          if (auto model = weak.lock()) model->objectWillChange().send();
        },
        nullptr));
  }
}

void AppModel::start() {
  // A failed load is recorded, not rethrown: the rest of start() still runs with whatever config
  // the store holds, and canEditRules() turns false.
  try {
    store_->load();
  } catch (const RuleStore::StoreError& error) {
    // Corrupt and newer-schema errors keep their details; any other StoreError, or any other
    // exception, becomes Unreadable with its text.
    if (const auto* corrupt = error.as<RuleStore::StoreError::Corrupt>())
      storeProblem_.set(StoreProblem{StoreProblem::Corrupt{corrupt->backupPath}});
    else if (const auto* newer = error.as<RuleStore::StoreError::UnsupportedSchemaVersion>())
      storeProblem_.set(StoreProblem{StoreProblem::NewerVersion{newer->version}});
    else
      storeProblem_.set(StoreProblem{StoreProblem::Unreadable{error.what()}});
  } catch (const std::exception& error) {
    storeProblem_.set(StoreProblem{StoreProblem::Unreadable{error.what()}});
  }

  // Wired before apply and start, so state changes the engine reports while starting reach
  // handle().
  engine_->setOnEvent([weak = weak_from_this()](const EngineEvent& event) {
    if (auto model = weak.lock()) model->handle(event);
  });
  refreshSourceList();
  setRules(store_->config().rules);
  engine_->apply(store_->config());
  // With the master switch off, the engine gets the config but is not started.
  if (engineEnabled_.get()) engine_->start();
  // State and shortcut status are read back directly after start, in addition to any events.
  refreshEngineState();
  launchStatus_.set(loginItem_->status());
  // Someone who already has rules never sees the first-run onboarding.
  if (!rules_.get().empty()) {
    onboardingCompleted_.set(true);
    preferences_->onboardingCompleted.set(true);
  }
}

void AppModel::handle(const EngineEvent& event) {
  if (const auto* changed = event.as<EngineEvent::StateChanged>()) {
    engineState_.set(changed->state);
  } else if (const auto* switched = event.as<EngineEvent::Switched>()) {
    // Only verified switches are counted, but every switch rechecks the current source.
    if (switched->verified) switchCount_.set(switchCount_.get() + 1);
    currentSourceChanged();
  } else if (const auto* status = event.as<EngineEvent::ShortcutStatusChanged>()) {
    shortcutStatus_.set(status->status);
  }
  // Failures, suppressions, skips, guest keys and resets are the recorder's.
}

void AppModel::setRules(std::vector<Rule> rules) {
  rules_.set(std::move(rules));
  // Each follower is handed the newly published vector, in the order given.
  for (const auto& follow : ruleFollowers_) follow(rules_.get());
}

void AppModel::systemEvent(SystemEvent event) { engine_->handle(event); }

void AppModel::sourcesChanged() {
  refreshSourceList();
  engine_->refreshSources();
}

void AppModel::frontmostAppChanged(const std::optional<std::string>& bundleID) {
  // A missing bundle id is looked up as the empty string.
  engine_->setFrontmostRemoteKind(RemoteApps::kind(bundleID.value_or(std::string())));
}

void AppModel::schedule(double seconds, std::function<void()> action) const {
  // With no scheduler the action is dropped, so a recording's time-out never runs.
  if (schedule_) schedule_(seconds, std::move(action));
}

void AppModel::currentSourceChanged() {
  const std::optional<std::string> id = directory_->currentID();
  // Compared before setting, so followers hear only real changes, even though the published value
  // is set either way.
  const bool changed = id != currentSourceID_.get();
  currentSourceID_.set(id);
  // The label is worked out only when someone follows it.
  if (!changed || sourceFollowers_.empty()) return;
  const std::optional<std::string> label = currentSourceLabel();
  for (const auto& follow : sourceFollowers_) follow(label);
}

void AppModel::refreshSourceList() {
  sources_.set(directory_->enabledSources());
  // The current id is refreshed along with the list, but sourceFollowers_ are not told here.
  currentSourceID_.set(directory_->currentID());
}

void AppModel::refreshEngineState() {
  engineState_.set(engine_->state());
  shortcutStatus_.set(engine_->shortcutStatus());
}

// The pointer points into sources_ and is valid only until that list is set again.
const InputSourceInfo* AppModel::enabledSource(const std::string& id) const {
  for (const InputSourceInfo& source : sources_.get())
    if (source.id == id) return &source;
  return nullptr;
}

std::optional<InputSourceInfo> AppModel::currentSource() const {
  const auto& id = currentSourceID_.get();
  if (!id) return std::nullopt;
  // A current id that is not among the enabled sources counts as no current source.
  if (const InputSourceInfo* source = enabledSource(*id)) return *source;
  return std::nullopt;
}

std::optional<std::string> AppModel::currentSourceName() const {
  if (auto source = currentSource()) return source->name;
  return std::nullopt;
}

std::optional<std::string> AppModel::currentSourceLabel() const {
  const auto source = currentSource();
  if (!source) return std::nullopt;
  // A source a module owns may be labelled its own way (the app's input
  // method after the language it types).
  for (const MenuPart& part : menuParts_) {
    if (!part.sourceLabel) continue;
    // Parts are asked in order; the first one to answer decides, and the usual label is used only
    // when none does.
    if (auto own = part.sourceLabel(source->id)) return own;
  }
  return SourceLabel::label(source->id, source->languages, source->name);
}

std::string AppModel::label(const InputSourceRef& ref) const {
  if (const InputSourceInfo* source = enabledSource(ref.sourceId))
    return SourceLabel::label(source->id, source->languages, source->name);
  // A source that is no longer enabled is labelled from the ref's stored name, with no languages.
  return SourceLabel::label(ref.sourceId, {}, ref.displayName);
}

std::string AppModel::currentName(const InputSourceRef& ref) const {
  if (const InputSourceInfo* source = enabledSource(ref.sourceId)) return source->name;
  return ref.displayName;
}

std::string AppModel::ruleLine(const Rule& rule) const {
  // Each name goes through currentName, so a disabled source shows its stored display name.
  return L10n::triggerName(rule.trigger) + "  " + currentName(rule.action.sourceA) + " \u21C4 " +
         currentName(rule.action.sourceB);
}

RuleHealth AppModel::health(const Rule& rule) const {
  std::set<std::string> available;
  // Only selectable sources count as available; an enabled source that cannot be selected does
  // not.
  for (const InputSourceInfo& source : selectableSources()) available.insert(source.id);
  return RuleHealthChecker::health(rule, available);
}

}  // namespace pommelbox
