#include "PommelboxUI/App/AppWindowsFeature.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/SettingBinding.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Permissions.h"
#include "PommelboxUI/App/FeatureServices.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/GeneralPane.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/WhatsNew.h"
#include "PommelboxUI/Update/WhatsNewWindow.h"

namespace pommelbox {

namespace {

bool launchesAtLogin(const AppModel& model) {
  const LoginItemStatus status = model.launchStatus();
  return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
}

// What the panes call back into: the model, held weakly, so that a view
// outliving it does nothing.
std::function<void()> action(const std::shared_ptr<AppModel>& model, void (AppModel::*operation)()) {
  return [weak = std::weak_ptr<AppModel>(model), operation] {
    if (const auto m = weak.lock()) ((*m).*operation)();
  };
}

}  // namespace

AppWindowsFeature::AppWindowsFeature(Context context) : context_(std::move(context)) {
  const auto& model = context_.model;
  // First what the General and About panes reach, then the settings window
  // over the panes of every module and this one's.
  // The onboarding's set-up step is the input method's, which fills it in.
  OnboardingWindowController::Dependencies onboarding{model, context_.windows, context_.notifications,
                                                      context_.mainQueue};
  context_.parts.fill(onboarding);
  onboardingWindow_ = OnboardingWindowController::create(std::move(onboarding));
  whatsNew_ = std::make_shared<WhatsNewController>(context_.appVersion, context_.defaults);
  whatsNewWindow_ = WhatsNewWindowController::create(context_.windows);
  PaneTable panes = std::move(context_.panes);
  std::ranges::move(this->panes(context_.parts), std::back_inserter(panes));
  settingsWindow_ = SettingsWindowController::create(
      SettingsWindowController::Dependencies{model, context_.windows, context_.notifications, context_.mainQueue,
                                             context_.workspace, context_.openPanel, std::move(panes)});

  statusItem_ = StatusItemController::create(
      {model, context_.statusBar, context_.workspace, context_.mainRunLoop, context_.mainQueue, {}});
  statusItem_->onOpenSettings = [weak = std::weak_ptr<SettingsWindowController>(settingsWindow_)] {
    if (const auto settings = weak.lock()) settings->show();
  };
  statusItem_->onOpenBugReport = [weak = std::weak_ptr<SettingsWindowController>(settingsWindow_)] {
    if (const auto settings = weak.lock()) settings->show(SettingsPane::diagnostics);
  };
  statusItem_->onQuit = context_.quit;
  // The slider sets the level as it is dragged, as its row does, through
  // the tool features' part of the menu.
  statusItem_->onFocusLevel = [weak = std::weak_ptr<AppModel>(model)](double level) {
    if (const auto m = weak.lock()) m->perform({MenuAction::SetFocusDim{level}});
  };
}

AppWindowsFeature::AppWindowsFeature() = default;

AppWindowsFeature::~AppWindowsFeature() = default;

std::shared_ptr<AppWindowsFeature> AppWindowsFeature::create(const FeatureServices& services,
                                                             std::shared_ptr<AppModel> model) {
  platform::PlatformServices& os = services.platform();
  if (services.launch().preview) {
    // Its panes only: no window, status item or What's New.
    auto preview = std::shared_ptr<AppWindowsFeature>(new AppWindowsFeature());
    preview->context_.model = std::move(model);
    return preview;
  }
  // Every module fills in what it shows in another's panes before any pane
  // is listed.
  PaneParts parts = panePartsOf(services.features());
  PaneTable panes = panesOf(services.features(), parts);
  return std::make_shared<AppWindowsFeature>(Context{.model = std::move(model),
                                                     .appVersion = services.launch().appVersion,
                                                     .windows = os.windowServer(),
                                                     .statusBar = os.statusBar(),
                                                     .workspace = os.workspace(),
                                                     .defaults = os.standardDefaults(),
                                                     .notifications = &os.notificationCenter(),
                                                     .mainRunLoop = &os.mainRunLoop(),
                                                     .mainQueue = &os.mainQueue(),
                                                     .quit = [&app = os.application()] { app.terminate(); },
                                                     .openPanel = os.openPanel(),
                                                     .events = os.eventSystem(),
                                                     .panes = std::move(panes),
                                                     .parts = std::move(parts)});
}

PaneTable AppWindowsFeature::panes(const PaneParts& parts) const {
  // A preview's has no window to act on.
  return panes(context_.model, parts, settingsWindow_ ? paneActions() : PaneActions{});
}

AppWindowsFeature::PaneActions AppWindowsFeature::paneActions() const {
  const std::weak_ptr<WhatsNewController> whatsNew = whatsNew_;
  return {.runOnboardingAgain =
              [model = std::weak_ptr<AppModel>(context_.model),
               onboarding = std::weak_ptr<OnboardingWindowController>(onboardingWindow_)] {
                if (const auto m = model.lock()) m->resetOnboarding();
                if (const auto o = onboarding.lock()) o->show();
              },
          .whatsNewAvailable =
              [whatsNew] {
                const auto w = whatsNew.lock();
                return w && w->currentEntry().has_value();
              },
          .showWhatsNew =
              [whatsNew, window = std::weak_ptr<WhatsNewWindowController>(whatsNewWindow_)] {
                const auto w = whatsNew.lock();
                const auto controller = window.lock();
                if (!w || !controller) return;
                if (auto entry = w->currentEntry()) controller->show({std::move(*entry)});
              }};
}

PaneTable AppWindowsFeature::panes(std::shared_ptr<AppModel> model, const PaneParts& parts, PaneActions actions) {
  return {
      {SettingsPane::general,
       [model, parts, run = actions.runOnboardingAgain](const SettingsServices&) {
         GeneralPaneContent content{
             .status = model->statusLine(),
             .launch = model->launchStatus(),
             .launchAtLogin = platform::settingBinding(model, launchesAtLogin, &AppModel::setLaunchAtLogin),
             .showSourceLabel =
                 platform::settingBinding(model, &AppModel::showSourceLabel, &AppModel::setShowSourceLabel),
             .privacyPanes = AppModel::privacyPanes(model),
             .openLoginItems = action(model, &AppModel::openLoginItemsSettings),
             .runOnboardingAgain = run};
         parts.fill(content);
         // Without the update check, a controller that never checks.
         if (!content.updates) content.updates = UpdateController::ephemeral();
         return GeneralPane(content);
       }},
      {SettingsPane::about,
       [model, parts, actions](const SettingsServices& services) {
         AboutPaneContent content{.version = model->appVersion(),
                                  .whatsNewAvailable = actions.whatsNewAvailable,
                                  .showWhatsNew = actions.showWhatsNew,
                                  .workspace = services.workspace};
         parts.fill(content);
         if (!content.updates) content.updates = UpdateController::ephemeral();
         return platform::views::component<AboutPane>(std::move(content), services.appIcon);
       }},
  };
}

void AppWindowsFeature::start() {
  if (context_.model->statusLine() == StatusLine::permissionMissing && context_.model->onboardingCompleted())
    (void)Permissions::requestInputMonitoring(*context_.events);
  openAtLaunch();
  showWhatsNewAtLaunch();
}

void AppWindowsFeature::openAtLaunch() {
  // A rule file that cannot be used sends the user to the rules.
  if (context_.model->storeProblem()) {
    settingsWindow_->show(SettingsPane::switching);
  } else if (!context_.model->onboardingCompleted()) {
    onboardingWindow_->show();
  }
}

void AppWindowsFeature::showWhatsNewAtLaunch() {
  // A rule file that could not be read sends the user to the settings
  // instead; this launch then neither shows the notes nor counts them seen.
  if (context_.model->storeProblem()) return;
  std::vector<WhatsNewEntry> entries = whatsNew_->entriesToShow(context_.model->onboardingCompleted());
  whatsNew_->markSeen();
  if (entries.empty()) return;
  context_.mainQueue->asyncAfter(
      whatsNewDelay, [window = std::weak_ptr<WhatsNewWindowController>(whatsNewWindow_), entries = std::move(entries)] {
        if (const auto controller = window.lock()) controller->show(entries);
      });
}

void AppWindowsFeature::reopen() { settingsWindow_->show(); }

}  // namespace pommelbox
