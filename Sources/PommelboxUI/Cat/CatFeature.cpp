#include "PommelboxUI/Cat/CatFeature.h"

#include "Platform/AppKit/Workspace.h"
#include "Platform/Power/PowerManagement.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Cat/CatPane.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Cat/CatSpriteLibrary.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Pro/ToolFeatures.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/EngineFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox {

CatFeature::CatFeature(const Context& context) {
  const auto settings = std::make_shared<CatSettings>(context.defaults);
  controller_ = CatController::create({.settings = settings,
                                       .library = context.sprites,
                                       .windows = context.windows,
                                       .screens = context.screens,
                                       .workspace = context.workspace,
                                       .notifications = context.notifications,
                                       .events = context.events,
                                       .pointer = context.pointer,
                                       .power = context.power,
                                       .mainRunLoop = context.mainRunLoop,
                                       .mainQueue = context.mainQueue,
                                       .uptime = context.uptime,
                                       .now = context.now});
  coordinator_ = std::make_shared<CatCoordinator>(CatCoordinator::Dependencies{
      .cat = controller_,
      .settings = settings,
      .pro = context.pro,
      .openSettings = context.openSettings,
      .mainQueue = context.mainQueue,
      .motionLimited = [workspace = std::weak_ptr<platform::Workspace>(context.workspace),
                        power = std::weak_ptr<platform::PowerManagement>(context.power)] {
        const auto w = workspace.lock();
        const auto p = power.lock();
        return (w && w->accessibilityDisplayShouldReduceMotion()) || (p && p->isLowPowerModeEnabled());
      }});
}

CatFeature::~CatFeature() = default;

std::shared_ptr<CatFeature> CatFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  auto feature = std::shared_ptr<CatFeature>(new CatFeature(Context{
      .defaults = os.standardDefaults(),
      .sprites = CatSpriteLibrary::bundled(),
      .pro = services.feature<ToolFeatures>().controller(),
      .windows = os.windowServer(),
      .screens = os.screens(),
      .workspace = os.workspace(),
      .notifications = &os.notificationCenter(),
      .events = os.eventSystem(),
      .pointer = os.eventMonitors(),
      .power = os.power(),
      .mainRunLoop = &os.mainRunLoop(),
      .mainQueue = &os.mainQueue(),
      .uptime = os.uptimeClock(),
      .now = os.wallClock(),
      .openSettings = services.openSettings(),
  }));
  services.statusMenu()->add(menuPart(feature->coordinator_));
  feature->selectedLabel_ = services.feature<EngineFeature>().switching()->followSelectedLabel(
      [cat = std::weak_ptr<CatCoordinator>(feature->coordinator_)](const std::optional<std::string>& label) {
        if (const auto c = cat.lock()) c->inputChanged(label);
      });
  return feature;
}

MenuPart CatFeature::menuPart(std::shared_ptr<CatCoordinator> cat) {
  return {.fill = [cat](MenuState& state) { state.catEnabled = cat->settings()->enabled(); },
          .actions = MenuActions().on<MenuAction::ToggleCat>(
              [cat](const MenuAction::ToggleCat&) { cat->settings()->setEnabled(!cat->settings()->enabled()); })};
}

PaneRegistration CatFeature::pane(std::shared_ptr<CatCoordinator> cat) {
  return {
      SettingsPane::cat, [cat = std::move(cat)](const SettingsServices&) {
        return platform::views::component<CatPane>(CatPane::Content{.settings = cat->settings(),
                                                                    .resetPosition =
                                                                        [weak = std::weak_ptr<CatCoordinator>(cat)] {
                                                                          if (const auto c = weak.lock())
                                                                            c->resetPosition();
                                                                        },
                                                                    .motionLimited = cat->motionLimited()});
      }};
}

void CatFeature::start() { coordinator_->start(); }

void CatFeature::stop() { coordinator_->stop(); }

}  // namespace pommelbox
