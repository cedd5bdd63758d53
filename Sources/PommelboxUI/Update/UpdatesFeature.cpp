#include "PommelboxUI/Update/UpdatesFeature.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/GeneralPane.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/UpdateRows.h"

namespace pommelbox {

UpdatesFeature::UpdatesFeature(const Context& context) : mainRunLoop_(context.mainRunLoop) {
  std::shared_ptr<UpdateChecking> checker = context.checker;
  if (!checker) checker = std::make_shared<LiveUpdateChecker>(context.appVersion, context.http);
  controller_ = UpdateController::create({.currentVersion = context.appVersion,
                                          .checker = std::move(checker),
                                          .defaults = context.defaults,
                                          .mainQueue = context.mainQueue,
                                          .workspace = context.workspace,
                                          .now = context.now});
}

UpdatesFeature::~UpdatesFeature() { stop(); }

std::shared_ptr<UpdatesFeature> UpdatesFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  return std::shared_ptr<UpdatesFeature>(new UpdatesFeature(Context{.appVersion = services.launch().appVersion,
                                                                    .checker = services.launch().updateChecker,
                                                                    .http = os.httpTransport(),
                                                                    .defaults = os.standardDefaults(),
                                                                    .workspace = os.workspace(),
                                                                    .mainRunLoop = &os.mainRunLoop(),
                                                                    .mainQueue = &os.mainQueue(),
                                                                    .now = os.wallClock()}));
}

void UpdatesFeature::addPaneParts(PaneParts& parts, std::shared_ptr<UpdateController> controller) {
  if (!controller) return;
  parts.add<GeneralPaneContent>([controller](GeneralPaneContent& c) {
    c.updateBanner = platform::views::component<UpdateBanner>(controller);
    c.updateAutoCheck = UpdateAutoCheck(controller);
  });
  parts.add<AboutPaneContent>(
      [controller](AboutPaneContent& c) { c.updateStatus = platform::views::component<UpdateStatusRow>(controller); });
}

void UpdatesFeature::start() {
  const auto checkIfDue = [weak = std::weak_ptr<UpdateController>(controller_)] {
    if (const auto updates = weak.lock()) updates->checkIfDue();
  };
  checkIfDue();
  timer_ = mainRunLoop_->addTimer(checkInterval, true, checkIfDue);
}

void UpdatesFeature::stop() {
  if (timer_) timer_->invalidate();
}

}  // namespace pommelbox
