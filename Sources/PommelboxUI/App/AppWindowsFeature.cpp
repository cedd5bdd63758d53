#include "PommelboxUI/App/AppWindowsFeature.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/SettingBinding.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Permissions.h"
#include "PommelboxUI/App/SMAppLoginItem.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/GeneralPane.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/Shared/FeedbackLink.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/EngineFeature.h"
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

}  // namespace

AppWindowsFeature::AppWindowsFeature(Context context)
    : context_(std::move(context)),
      shell_(ShellPreferences::create({.loginItem = context_.loginItem,
                                       .permissions = context_.permissions,
                                       .preferences = std::make_shared<AppPreferences>(context_.defaults)})) {
  loadedRules_ = completeOnboardingForLoadedRules(*context_.switching, shell_);

  // First what the General and About panes reach, then the settings window
  // over the panes of every module and this one's.
  // The onboarding's set-up step is the input method's, which fills it in.
  OnboardingWindowController::Dependencies onboarding{context_.switching, shell_, context_.windows,
                                                      context_.notifications, context_.mainQueue};
  context_.parts.fill(onboarding);
  onboardingWindow_ = OnboardingWindowController::create(std::move(onboarding));
  whatsNew_ = std::make_shared<WhatsNewController>(context_.appVersion, context_.defaults);
  whatsNewWindow_ = WhatsNewWindowController::create(context_.windows);
  PaneTable panes = std::move(context_.panes);
  std::ranges::move(this->panes(context_.parts), std::back_inserter(panes));
  SettingsWindowController::Dependencies settings{.windows = context_.windows,
                                                  .notifications = context_.notifications,
                                                  .mainQueue = context_.mainQueue,
                                                  .workspace = context_.workspace,
                                                  .openPanel = context_.openPanel,
                                                  .panes = std::move(panes),
                                                  .version = context_.appVersion,
                                                  .observed = {shell_}};
  context_.parts.fill(settings);
  settingsWindow_ = SettingsWindowController::create(std::move(settings));

  context_.statusMenu->add(menuPart(shell_, menuRows()));
  statusItem_ = StatusItemController::create(
      {context_.statusMenu, context_.statusBar, context_.mainRunLoop, context_.mainQueue, {}});
}

AppWindowsFeature::AppWindowsFeature() = default;

AppWindowsFeature::~AppWindowsFeature() = default;

std::shared_ptr<AppWindowsFeature> AppWindowsFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  const std::shared_ptr<SwitchingModel>& switching = services.feature<EngineFeature>().switching();
  // A window, the status item and the login item: its panes and menu share only.
  if (services.launch().preview) {
    auto preview = std::shared_ptr<AppWindowsFeature>(new AppWindowsFeature());
    preview->context_.switching = switching;
    preview->context_.appVersion = services.launch().appVersion;
    preview->shell_ = services.previewModels().shell;
    if (!preview->shell_) throw std::logic_error("a preview's windows module needs the render tool's preferences");
    services.statusMenu()->add(menuPart(preview->shell_, {}));
    return preview;
  }
  // Every module fills in what it shows in another's panes before any pane
  // is listed.
  PaneParts parts = panePartsOf(services.features());
  PaneTable panes = panesOf(services.features(), parts);
  return std::shared_ptr<AppWindowsFeature>(new AppWindowsFeature(Context{
      .switching = switching,
      .loginItem = std::make_shared<SMAppLoginItem>(os.loginItem()),
      .permissions = services.permissions(),
      .statusMenu = services.statusMenu(),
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
      .parts = std::move(parts),
  }));
}

PaneTable AppWindowsFeature::panes(const PaneParts& parts) const {
  // A preview's has no window to act on.
  return panes(context_.switching, shell_, context_.appVersion, parts, settingsWindow_ ? paneActions() : PaneActions{});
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
  return {
      {SettingsPane::general,
       [switching, shell, parts, run = actions.runOnboardingAgain](const SettingsServices&) {
         GeneralPaneContent content{
             .status = switching->statusLine(),
             .launch = shell->launchStatus(),
             .launchAtLogin = platform::settingBinding(shell, launchesAtLogin, &ShellPreferences::setLaunchAtLogin),
             .showSourceLabel = platform::settingBinding(shell, &ShellPreferences::showSourceLabel,
                                                         &ShellPreferences::setShowSourceLabel),
             .privacyPanes = ShellPreferences::privacyPanes(shell),
             .openLoginItems = action(shell, &ShellPreferences::openLoginItemsSettings),
             .runOnboardingAgain = run};
         parts.fill(content);
         return GeneralPane(content);
       }},
      {SettingsPane::about,
       [version = std::move(version), parts, actions](const SettingsServices& services) {
         AboutPaneContent content{.version = version,
                                  .whatsNewAvailable = actions.whatsNewAvailable,
                                  .showWhatsNew = actions.showWhatsNew,
                                  .workspace = services.workspace};
         parts.fill(content);
         return platform::views::component<AboutPane>(std::move(content), services.appIcon);
       }},
  };
}

AppWindowsFeature::MenuRows AppWindowsFeature::menuRows() const {
  const std::weak_ptr<SettingsWindowController> settings = settingsWindow_;
  return {.openSettings =
              [settings] {
                if (const auto window = settings.lock()) window->show();
              },
          .openBugReport =
              [settings] {
                if (const auto window = settings.lock()) window->show(SettingsPane::diagnostics);
              },
          .openFeedback =
              [workspace = std::weak_ptr<platform::Workspace>(context_.workspace)] {
                if (const auto w = workspace.lock()) FeedbackLink::open(*w);
              },
          .quit = context_.quit};
}

MenuPart AppWindowsFeature::menuPart(std::shared_ptr<ShellPreferences> shell, MenuRows rows) {
  using A = MenuAction;
  return {
      .fill = [shell](MenuState& state) { state.launchAtLogin = shell->launchStatus() == LoginItemStatus::enabled; },
      .menuBar = [shell](MenuBarState& bar) { bar.showSourceLabel = shell->showSourceLabel(); },
      .actions = MenuActions()
                     // Approval pending and unavailable ask to enable as well.
                     .on<A::ToggleLaunchAtLogin>([shell](const A::ToggleLaunchAtLogin&) {
                       shell->setLaunchAtLogin(shell->launchStatus() != LoginItemStatus::enabled);
                     })
                     .on<A::OpenPrivacySettings>(
                         [shell](const A::OpenPrivacySettings&) { shell->openInputMonitoringSettings(); })
                     .on<A::OpenAccessibilitySettings>(
                         [shell](const A::OpenAccessibilitySettings&) { shell->openAccessibilitySettings(); })
                     .on<A::OpenSettings>([row = orNothing(rows.openSettings)](const A::OpenSettings&) { row(); })
                     .on<A::OpenBugReport>([row = orNothing(rows.openBugReport)](const A::OpenBugReport&) { row(); })
                     .on<A::OpenFeedback>([row = orNothing(rows.openFeedback)](const A::OpenFeedback&) { row(); })
                     .on<A::Quit>([row = orNothing(rows.quit)](const A::Quit&) { row(); }),
      .observed = {shell}};
}

platform::Subscription AppWindowsFeature::completeOnboardingForLoadedRules(SwitchingModel& switching,
                                                                           std::shared_ptr<ShellPreferences> shell) {
  return switching.followRules(
      [weak = std::weak_ptr<ShellPreferences>(shell), loaded = false](const std::vector<Rule>& rules) mutable {
        if (std::exchange(loaded, true)) return;
        if (const auto s = weak.lock(); s && !rules.empty()) s->markOnboardingCompleted();
      });
}

void AppWindowsFeature::start() {
  shell_->readLaunchStatus();
  if (context_.switching->statusLine() == StatusLine::permissionMissing && shell_->onboardingCompleted())
    (void)Permissions::requestInputMonitoring(*context_.events);
  openAtLaunch();
  showWhatsNewAtLaunch();
}

void AppWindowsFeature::openAtLaunch() {
  // A rule file that cannot be used sends the user to the rules.
  if (context_.switching->storeProblem()) {
    settingsWindow_->show(SettingsPane::switching);
  } else if (!shell_->onboardingCompleted()) {
    onboardingWindow_->show();
  }
}

void AppWindowsFeature::showWhatsNewAtLaunch() {
  // A rule file that could not be read sends the user to the settings
  // instead; this launch then neither shows the notes nor counts them seen.
  if (context_.switching->storeProblem()) return;
  std::vector<WhatsNewEntry> entries = whatsNew_->entriesToShow(shell_->onboardingCompleted());
  whatsNew_->markSeen();
  if (entries.empty()) return;
  context_.mainQueue->asyncAfter(
      whatsNewDelay, [window = std::weak_ptr<WhatsNewWindowController>(whatsNewWindow_), entries = std::move(entries)] {
        if (const auto controller = window.lock()) controller->show(entries);
      });
}

void AppWindowsFeature::reopen() { settingsWindow_->show(); }

}  // namespace pommelbox
