/*
 * Wires switching together. The constructor builds the catalogue, recorder, engine, directory and
 * model, posting every callback to the main queue. It hooks the system observer, the frontmost-app
 * observer and the directory to the model through weak references. create() then adds the
 * status-menu part. start() starts the observers before the model, and stop() stops only the
 * engine. The pane registration rebuilds the Switching pane from the model's current state each
 * time it is made.
 */
#include "PommelboxUI/Switching/SwitchingFeature.h"

#include <functional>
#include <memory>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/Engine/WeakCallback.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/InputSources/InputSourceSwitcher.h"
#include "PommelboxCore/InputSources/LiveInputSourceService.h"
#include "PommelboxCore/System/SecureInput.h"
#include "PommelboxCore/System/SystemEventObserver.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "PommelboxCore/Taps/ActiveTap.h"
#include "PommelboxCore/Taps/ListenTap.h"
#include "PommelboxCore/Taps/LiveGuestKeySender.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Shared/FrontmostAppObserver.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/LiveInputSourceDirectory.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/Switching/SwitchingPane.h"

namespace pommelbox {

namespace {

// The status menu's engine switch, status line, current input and rule
// lines, and the menu bar's status and source, over `switching`.
MenuPart menuPart(std::shared_ptr<SwitchingModel> switching) {
  // Each closure captures the model's shared pointer, so the part keeps the model alive for as
  // long as it is held.
  return {.fill =
              [switching](MenuState& state) {
                state.engineEnabled = switching->engineEnabled();
                state.status = switching->statusLine();
                state.currentInputName = switching->currentSourceName();
                // Appends one line per rule in file order, disabled rules included, to whatever
                // ruleLines already holds.
                for (const Rule& rule : switching->rules()) state.ruleLines.push_back(switching->ruleLine(rule));
              },
          .menuBar =
              [switching](MenuBarState& bar) {
                bar.status = switching->statusLine();
                bar.sourceName = switching->currentSourceName();
                bar.sourceLabel = switching->currentSourceLabel();
                bar.sourcePair = switching->currentSourcePair();
              },
          .actions = MenuActions().on<MenuAction::ToggleEngine>([switching](const MenuAction::ToggleEngine&) {
            // Sets the opposite of the current switch; setEngineEnabled both remembers the choice
            // and starts or stops the engine.
            switching->setEngineEnabled(!switching->engineEnabled());
          }),
          .observed = {switching}};
}

}  // namespace

SwitchingFeature::SwitchingFeature(const FeatureServices& services)
    : catalog_(std::make_shared<InputSourceCatalog>(services.platform().inputSources())),
      recorder_(std::make_shared<DiagnosticsRecorder>()),
      privacyPanes_(privacyPanes(services.permissions())) {
  platform::PlatformServices& os = services.platform();
  // The one queue that the engine's dispatcher, the directory, both observers and the model's
  // schedule all post to, which keeps the model's work on the main thread it requires.
  const platform::WeakDispatchQueue main = os.mainQueue();
  auto switcher = std::make_shared<InputSourceSwitcher>(catalog_, os.mainRunLoop());
  engine_ = EngineCoordinator::create({
      std::make_shared<ListenTap>(os.eventSystem()),
      std::make_shared<ActiveTap>(os.eventSystem(), os.accessibility()),
      std::make_shared<LiveInputSourceService>(switcher, os.standardDefaults()),
      std::make_shared<SystemSecureInput>(os.eventSystem()),
      std::make_shared<LiveGuestKeySender>(os.eventSystem(), os.accessibility()),
      tapMaximum,
      os.uptimeClock(),
      [main](std::function<void()> work) { main.async(std::move(work)); },
      // The engine's own log, which the diagnostics read.
      recorder_,
  });
  // Made before the model, because create() throws when the directory is missing.
  directory_ = std::make_shared<LiveInputSourceDirectory>(os.inputSources(), main);
  // The rule store opens the file that configPath picks. The app's own event monitors are passed,
  // so the model does not fall back to a set that sees no keys.
  switching_ = SwitchingModel::create({
      .store = std::make_shared<RuleStore>(configPath(services.launch().configOverride, os.applicationSupportFolder())),
      .engine = engine_,
      .directory = directory_,
      .permissions = services.permissions(),
      .preferences = std::make_shared<AppPreferences>(os.standardDefaults()),
      // The system's shortcuts as the machine's services read them.
      .systemShortcutConflict =
          SystemShortcutConflict::conflictTestIn(os.foreignDefaults(SystemShortcutConflict::domainName)),
      .eventMonitors = os.eventMonitors(),
      .schedule = [main](double seconds, std::function<void()> action) { main.asyncAfter(seconds, std::move(action)); },
  });

  // What the system tells the model once start() watches it.
  const std::weak_ptr<SwitchingModel> weak = switching_;
  systemObserver_ = std::make_shared<SystemEventObserver>(os.workspace(), os.inputSources(), main);
  // Locks on each event; an event arriving after the model is freed is dropped.
  systemObserver_->onEvent = [weak](SystemEvent event) {
    if (const auto model = weak.lock()) model->systemEvent(event);
  };
  systemObserver_->onInputSourcesChanged = weakCallback(switching_, &SwitchingModel::sourcesChanged);
  // The model's engine; the features that follow the application in front
  // watch it themselves.
  frontmostObserver_ = FrontmostAppObserver::create(os.workspace(), main);
  // A frontmost change with no bundle id arrives as none; the model turns it into an empty string
  // before classifying it.
  frontmostObserver_->onChange = [weak](const std::optional<std::string>& bundleID) {
    if (const auto model = weak.lock()) model->frontmostAppChanged(bundleID);
  };
  // A change of the selected source reaches currentSourceChanged, which republishes the id and
  // updates the selected label only when the id really differs.
  directory_->onSelectedChanged = weakCallback(switching_, &SwitchingModel::currentSourceChanged);
}

SwitchingFeature::~SwitchingFeature() = default;

std::string SwitchingFeature::configPath(const std::optional<std::string>& configOverride,
                                         const std::string& applicationSupport) {
  // An empty override counts as no override. configPath of an empty string and a folder gives the
  // default file in that folder, while configPath of "rules.json" gives "rules.json".
  if (configOverride && !configOverride->empty()) return *configOverride;
  return RuleStore::defaultFilePath(applicationSupport);
}

std::shared_ptr<SwitchingFeature> SwitchingFeature::create(const FeatureServices& services) {
  // Uses new rather than make_shared because the constructor is private. The menu part is added
  // after construction because it captures switching_.
  auto feature = std::shared_ptr<SwitchingFeature>(new SwitchingFeature(services));
  services.statusMenu()->add(menuPart(feature->switching_));
  return feature;
}

void SwitchingFeature::start() {
  // The application in front is reported at once, so that the engine knows
  // it before the first switch.
  systemObserver_->start();
  frontmostObserver_->start();
  directory_->startObserving();
  // Started last, once every observer feeding it is live: the model then loads the rules and may
  // start the engine.
  switching_->start();
}

void SwitchingFeature::retryIfPermitted() { switching_->retryPermissionIfNeeded(); }

// Only the engine stops; the observers and the model are left as they are.
void SwitchingFeature::stop() { engine_->stop(); }

PaneRegistration SwitchingFeature::pane(std::shared_ptr<SwitchingModel> switching, PrivacyPanes privacy,
                                        const PaneParts& parts) {
  // The closing handler holds the model weakly, so it neither keeps the model alive nor acts on a
  // freed one.
  PaneRegistration registration{.pane = SettingsPane::switching,
                                .observed = {switching},
                                .closing = [weak = std::weak_ptr<SwitchingModel>(switching)] {
                                  if (const auto model = weak.lock()) model->cancelCapture();
                                }};
  // Both slots are taken from parts once, when the registration is built. Every call of make then
  // rebuilds the pane from the model's sources and selection as they are at that moment.
  registration.make = [switching = std::move(switching), privacy = std::move(privacy),
                       typo = parts.take(SwitchingPaneSlots::typoCorrection, registration),
                       ime = parts.take(SwitchingPaneSlots::inputMethod, registration)](const SettingsServices&) {
    return SwitchingPane({.switching = switching,
                          .sources = switching->sources(),
                          .currentSourceID = switching->currentSourceID(),
                          .typoCorrection = typo(privacy),
                          .inputMethod = ime(privacy)});
  };
  return registration;
}

}  // namespace pommelbox
