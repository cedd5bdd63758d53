/*
 * Wires the update check into the app. The constructor builds one UpdateController from the
 * launch's services. addPaneParts gives the panes factories that build the rows over that
 * controller. start() asks for a due check at once, then on a repeating main-run-loop timer that
 * stop() invalidates. The destructor also calls stop(), so dropping the feature ends the timer.
 */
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

UpdatesFeature::UpdatesFeature(const FeatureServices& services) : mainRunLoop_(&services.platform().mainRunLoop()) {
  platform::PlatformServices& os = services.platform();
  const std::string& version = services.launch().appVersion;
  std::shared_ptr<UpdateChecking> checker = services.launch().updateChecker;
  // A checker supplied by the launch takes precedence; otherwise the live one for this version
  // over the platform's HTTP transport.
  if (!checker) checker = std::make_shared<LiveUpdateChecker>(version, os.httpTransport());
  controller_ = UpdateController::create({.currentVersion = version,
                                          .checker = std::move(checker),
                                          .defaults = os.standardDefaults(),
                                          .mainQueue = &os.mainQueue(),
                                          .workspace = os.workspace(),
                                          .now = os.wallClock()});
}

UpdatesFeature::~UpdatesFeature() { stop(); }

std::shared_ptr<UpdatesFeature> UpdatesFeature::create(const FeatureServices& services) {
  // The constructor is private, which std::make_shared cannot reach, hence the plain new.
  return std::shared_ptr<UpdatesFeature>(new UpdatesFeature(services));
}

void UpdatesFeature::addPaneParts(PaneParts& parts, std::shared_ptr<UpdateController> controller) {
  // A null controller leaves all three slots unfilled.
  if (!controller) return;
  // Each factory captures the same controller, so every row built for any pane shows the same
  // state.
  parts.fill(GeneralPaneSlots::updateBanner,
             [controller] { return platform::views::component<UpdateBanner>(controller); });
  parts.fill(GeneralPaneSlots::updateAutoCheck, [controller] { return UpdateAutoCheck(controller); });
  parts.fill(AboutPaneSlots::updateStatus,
             [controller] { return platform::views::component<UpdateStatusRow>(controller); });
}

void UpdatesFeature::start() {
  // A weak pointer, so the timer's closure does not keep the controller alive; once it is gone,
  // each tick does nothing.
  const auto checkIfDue = [weak = std::weak_ptr<UpdateController>(controller_)] {
    if (const auto updates = weak.lock()) updates->checkIfDue();
  };
  // The timer's first tick comes only after checkInterval (21600 s), so this immediate call is
  // what covers the launch.
  checkIfDue();
  timer_ = mainRunLoop_.addTimer(checkInterval, true, checkIfDue);
}

void UpdatesFeature::stop() {
  // timer_ is null before start(), so stop(), as called by the destructor, does nothing then.
  if (timer_) timer_->invalidate();
}

}  // namespace pommelbox
