/*
 * Builds the cat module. A single CatSettings over the defaults is shared by the CatController,
 * which is built over the window, screen, workspace, pointer, power and timing services, and by
 * the CatCoordinator, which adds the pro state and the way to open the settings. The model gets
 * the coordinator, and the module's start and stop both go to it.
 */
#include "PommelboxUI/App/CatFeature.h"

#include "Platform/AppKit/Workspace.h"
#include "Platform/Power/PowerManagement.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Cat/CatSettings.h"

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
  coordinator_ =
      std::make_shared<CatCoordinator>(controller_, settings, context.pro, context.openSettings, *context.mainQueue);
  // Motion counts as limited when the display asks for reduced motion or when low power mode is
  // on. For example, reduced motion off with low power on gives true. The services are held
  // weakly, so a service that has gone away counts as not limiting.
  coordinator_->motionLimited = [workspace = std::weak_ptr<platform::Workspace>(context.workspace),
                                 power = std::weak_ptr<platform::PowerManagement>(context.power)] {
    const auto w = workspace.lock();
    const auto p = power.lock();
    return (w && w->accessibilityDisplayShouldReduceMotion()) || (p && p->isLowPowerModeEnabled());
  };
}

CatFeature::~CatFeature() = default;

void CatFeature::contribute(AppModel::Dependencies& model) { model.cat = coordinator_; }

void CatFeature::start() { coordinator_->start(); }

void CatFeature::stop() { coordinator_->stop(); }

}  // namespace pommelbox
