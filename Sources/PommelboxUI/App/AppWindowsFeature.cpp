#include "PommelboxUI/App/AppWindowsFeature.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/SettingBinding.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Taps/Permissions.h"
#include "PommelboxUI/App/SMAppLoginItem.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/GeneralPane.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/Shared/FeedbackLink.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/Update/WhatsNew.h"
#include "PommelboxUI/Update/WhatsNewWindow.h"

namespace pommelbox {

namespace {

bool launchesAtLogin(const ShellPreferences& shell) {
  const LoginItemStatus status = shell.launchStatus();
  return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
}

// What the panes call back into: the preferences, held weakly, so that a
// view outliving them does nothing.
std::function<void()> action(const std::shared_ptr<ShellPreferences>& shell, void (ShellPreferences::*operation)()) {
  return [weak = std::weak_ptr<ShellPreferences>(shell), operation] {
    if (const auto s = weak.lock()) ((*s).*operation)();
  };
}

// Runs `row` when there is one.
std::function<void()> orNothing(std::function<void()> row) {
  return [row = std::move(row)] {
    if (row) row();
  };
}

// What the status menu's rows that leave the menu do: the settings window
// where it was, the settings window at the diagnostics, the feedback page
// and quitting. A row left empty does nothing.
struct MenuRows {
  std::function<void()> openSettings;
  std::function<void()> openBugReport;
  std::function<void()> openFeedback;
  std::function<void()> quit;
};

// The windows' rows: `settingsWindow` and `workspace` held weakly.
MenuRows menuRows(const std::shared_ptr<SettingsWindowController>& settingsWindow,
                  const std::shared_ptr<platform::Workspace>& workspace, std::function<void()> quit) {
  const std::weak_ptr<SettingsWindowController> settings = settingsWindow;
  return {.openSettings =
              [settings] {
                if (const auto window = settings.lock()) window->show();
              },
          .openBugReport =
              [settings] {
                if (const auto window = settings.lock()) window->show(SettingsPane::diagnostics);
              },
          .openFeedback =
              [workspace = std::weak_ptr<platform::Workspace>(workspace)] {
                if (const auto w = workspace.lock()) FeedbackLink::open(*w);
              },
          .quit = std::move(quit)};
}

// The status menu's launch-at-login and permission rows and the menu
// bar's label switch, over `shell`, with `rows`.
MenuPart menuPart(std::shared_ptr<ShellPreferences> shell, MenuRows rows) {
  using A = MenuAction;
  return {
      .menuBar = [shell](MenuBarState& bar) { bar.showSourceLabel = shell->showSourceLabel(); },
      .actions = MenuActions()
                     .on<A::OpenPrivacySettings>(
                         [shell](const A::OpenPrivacySettings&) { shell->openInputMonitoringSettings(); })
                     .on<A::OpenAccessibilitySettings>(
                         [shell](const A::OpenAccessibilitySettings&) { shell->openAccessibilitySettings(); })
                     .on<A::OpenSettings>([row = orNothing(rows.openSettings)](const A::OpenSettings&) { row(); })
                     .on<A::OpenBugReport>([row = orNothing(rows.openBugReport)](const A::OpenBugReport&) { row(); })
                     .on<A::OpenFeedback>([row = orNothing(rows.openFeedback)](const A::OpenFeedback&) { row(); })
                     .on<A::Quit>([row = orNothing(rows.quit)](const A::Quit&) { row(); }),
      .toggles = {{.id = "launchAtLogin",
                   .title = L10n::Key::menuLaunchAtLogin,
                   .symbol = "power",
                   .rank = 10,
                   .isOn = [shell] { return shell->launchStatus() == LoginItemStatus::enabled; },
                   // Approval pending and unavailable ask to enable as well.
                   .toggle = [shell] { shell->setLaunchAtLogin(shell->launchStatus() != LoginItemStatus::enabled); }}},
      .observed = {shell}};
}

// Someone who already has rules never sees the first-run onboarding: the
// rules `switching` loads at its start mark it completed in `shell` as
// they load; the rules made afterwards (the onboarding's own first rule)
// do not. For as long as the token lives.
platform::Subscription completeOnboardingForLoadedRules(SwitchingModel& switching,
                                                        std::shared_ptr<ShellPreferences> shell) {
  return switching.followRules(
      [weak = std::weak_ptr<ShellPreferences>(shell), loaded = false](const std::vector<Rule>& rules) mutable {
        if (std::exchange(loaded, true)) return;
        if (const auto s = weak.lock(); s && !rules.empty()) s->markOnboardingCompleted();
      });
}

}  // namespace

AppWindowsFeature::AppWindowsFeature(const FeatureServices& services)
    : switching_(services.feature<SwitchingFeature>().switching()),
      statusMenu_(services.statusMenu()),
      appVersion_(services.launch().appVersion),
      workspace_(services.platform().workspace()),
      events_(services.platform().eventSystem()),
      mainQueue_(&services.platform().mainQueue()),
      quit_([app = std::weak_ptr(services.platform().application())] {
        if (const auto application = app.lock()) application->terminate();
      }) {
  platform::PlatformServices& os = services.platform();
  shell_ = ShellPreferences::create({.loginItem = std::make_shared<SMAppLoginItem>(os.loginItem()),
                                     .permissions = services.permissions(),
                                     .preferences = std::make_shared<AppPreferences>(os.standardDefaults())});
  loadedRules_ = completeOnboardingForLoadedRules(*switching_, shell_);

  // Every module fills in what it shows in another's panes and windows
  // before any pane is listed.
  const PaneParts parts = panePartsOf(services.features());
  PaneTable panes = panesOf(services.features(), parts);
  // First what the General and About panes reach, then the settings window
  // over the panes of every module and this one's.
  // The onboarding's set-up step is the input method's, which fills it in.
  onboardingWindow_ =
      OnboardingWindowController::create({switching_, shell_, os.windowServer(), os.notificationCenter(), mainQueue_,
                                          parts.take(OnboardingWindowSlots::inputMethodSetup)().value_or(nullptr)});
  whatsNew_ = std::make_shared<WhatsNewController>(appVersion_, os.standardDefaults());
  whatsNewWindow_ = WhatsNewWindowController::create(os.windowServer());
  panes.add(this->panes(parts));
  // Every part filled is shown somewhere by now.
  parts.requireAllTaken();
  settingsWindow_ = SettingsWindowController::create({.windows = os.windowServer(),
                                                      .notifications = os.notificationCenter(),
                                                      .mainQueue = mainQueue_,
                                                      .workspace = workspace_,
                                                      .openPanel = os.openPanel(),
                                                      .panes = std::move(panes),
                                                      .version = appVersion_,
                                                      .resources = os.resourcesFolder()});

  statusMenu_->add(menuPart(shell_, menuRows(settingsWindow_, workspace_, quit_)));
  statusItem_ = StatusItemController::create({statusMenu_, os.statusBar(), &os.mainRunLoop(), mainQueue_, {}});
}

AppWindowsFeature::~AppWindowsFeature() = default;

std::shared_ptr<AppWindowsFeature> AppWindowsFeature::create(const FeatureServices& services) {
  return std::shared_ptr<AppWindowsFeature>(new AppWindowsFeature(services));
}

PaneTable AppWindowsFeature::panes(const PaneParts& parts) const {
  return panes(switching_, shell_, appVersion_, parts, paneActions());
}

AppWindowsFeature::PaneActions AppWindowsFeature::paneActions() const {
  const std::weak_ptr<WhatsNewController> whatsNew = whatsNew_;
  return {.runOnboardingAgain =
              [shell = std::weak_ptr<ShellPreferences>(shell_),
               onboarding = std::weak_ptr<OnboardingWindowController>(onboardingWindow_)] {
                if (const auto s = shell.lock()) s->resetOnboarding();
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

PaneTable AppWindowsFeature::panes(std::shared_ptr<SwitchingModel> switching, std::shared_ptr<ShellPreferences> shell,
                                   std::string version, const PaneParts& parts, PaneActions actions) {
  PaneRegistration general{.pane = generalPane, .observed = {switching, shell}};
  general.make = [switching, shell, run = actions.runOnboardingAgain,
                  banner = parts.take(GeneralPaneSlots::updateBanner, general),
                  autoCheck = parts.take(GeneralPaneSlots::updateAutoCheck, general)](const SettingsServices&) {
    return GeneralPane(
        {.status = switching->statusLine(),
         .launch = shell->launchStatus(),
         .launchAtLogin = platform::settingBinding(shell, launchesAtLogin, &ShellPreferences::setLaunchAtLogin),
         .showSourceLabel =
             platform::settingBinding(shell, &ShellPreferences::showSourceLabel, &ShellPreferences::setShowSourceLabel),
         .privacyPanes = ShellPreferences::privacyPanes(shell),
         .openLoginItems = action(shell, &ShellPreferences::openLoginItemsSettings),
         .runOnboardingAgain = run,
         .updateBanner = banner(),
         .updateAutoCheck = autoCheck()});
  };
  PaneRegistration about{.pane = aboutPane};
  about.make = [version = std::move(version), actions,
                status = parts.take(AboutPaneSlots::updateStatus, about)](const SettingsServices& services) {
    return platform::views::component<AboutPane>(AboutPaneContent{.version = version,
                                                                  .updateStatus = status(),
                                                                  .whatsNewAvailable = actions.whatsNewAvailable,
                                                                  .showWhatsNew = actions.showWhatsNew,
                                                                  .workspace = services.workspace},
                                                 services.appIcon);
  };
  return {std::move(general), std::move(about)};
}

void AppWindowsFeature::start() {
  shell_->readLaunchStatus();
  if (switching_->statusLine() == StatusLine::permissionMissing && shell_->onboardingCompleted())
    (void)Permissions::requestInputMonitoring(*events_);
  openAtLaunch();
  showWhatsNewAtLaunch();
}

void AppWindowsFeature::openAtLaunch() {
  // A rule file that cannot be used sends the user to the rules.
  if (switching_->storeProblem()) {
    settingsWindow_->show(SettingsPane::switching);
  } else if (!shell_->onboardingCompleted()) {
    onboardingWindow_->show();
  }
}

void AppWindowsFeature::showWhatsNewAtLaunch() {
  // A rule file that could not be read sends the user to the settings
  // instead; this launch then neither shows the notes nor counts them seen.
  if (switching_->storeProblem()) return;
  std::vector<WhatsNewEntry> entries = whatsNew_->entriesToShow(shell_->onboardingCompleted());
  whatsNew_->markSeen();
  if (entries.empty()) return;
  mainQueue_.asyncAfter(
      whatsNewDelay, [window = std::weak_ptr<WhatsNewWindowController>(whatsNewWindow_), entries = std::move(entries)] {
        if (const auto controller = window.lock()) controller->show(entries);
      });
}

void AppWindowsFeature::reopen() { settingsWindow_->show(); }

}  // namespace pommelbox
