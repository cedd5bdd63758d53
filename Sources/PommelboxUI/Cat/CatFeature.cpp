/*
 * Builds one CatSettings over the standard defaults and shares it between a CatController and the
 * CatCoordinator that drives it. create() finishes the wiring once the feature exists: the status
 * menu's cat row, and the selected input source's label forwarded to the coordinator. The menu
 * row's closures hold the coordinator by shared_ptr; the label follower and the pane's reset hold
 * it weakly and do nothing once it is gone. start() and stop() reach the controller only through
 * the coordinator.
 */
#include "PommelboxUI/Cat/CatFeature.h"

#include <memory>

#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Engine/WeakCallback.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Cat/CatPane.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Cat/CatSpriteLibrary.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox {

namespace {

// The menu's cat row: ticked while the cat is shown, and showing or
// hiding it.
MenuPart menuPart(std::shared_ptr<CatCoordinator> cat) {
  // The toggle reads the setting and writes its negation through setEnabled, so the coordinator's
  // subscription to the settings refreshes the cat.
  return {.toggles = {{.id = "cat",
                       .title = L10n::Key::menuCatUse,
                       .symbol = "pawprint.fill",
                       .rank = 40,
                       .isOn = [cat] { return cat->settings()->enabled(); },
                       .toggle = [cat] { cat->settings()->setEnabled(!cat->settings()->enabled()); }}}};
}

}  // namespace

CatFeature::CatFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // The single settings object: the controller reads and writes it, the coordinator follows its
  // changes and the pane edits it.
  const auto settings = std::make_shared<CatSettings>(os.standardDefaults());
  controller_ = CatController::create({.settings = settings,
                                       .library = CatSpriteLibrary::bundled(os.resourcesFolder()),
                                       .windows = os.windowServer(),
                                       .screens = os.screens(),
                                       .workspace = os.workspace(),
                                       .notifications = os.notificationCenter(),
                                       .events = os.eventSystem(),
                                       .pointer = os.eventMonitors(),
                                       .power = os.power(),
                                       .mainRunLoop = os.mainRunLoop(),
                                       .mainQueue = &os.mainQueue(),
                                       .uptime = os.uptimeClock(),
                                       .now = os.wallClock()});
  // The same main queue goes to the controller and to the coordinator, which throws without one;
  // the tool features' controller comes from ProFeature, so that feature must already exist in
  // services.
  coordinator_ = std::make_shared<CatCoordinator>(
      CatCoordinator::Dependencies{.cat = controller_,
                                   .settings = settings,
                                   .pro = services.feature<ProFeature>().controller(),
                                   .openSettings = services.openSettings(),
                                   .mainQueue = &os.mainQueue(),
                                   .motionLimited = weakCallback(controller_, &CatController::motionLimited)});
}

CatFeature::~CatFeature() = default;

std::shared_ptr<CatFeature> CatFeature::create(const FeatureServices& services) {
  // new rather than make_shared, since the constructor is private.
  auto feature = std::shared_ptr<CatFeature>(new CatFeature(services));
  services.statusMenu()->add(menuPart(feature->coordinator_));
  // The subscription lives as long as the feature in selectedLabel_; its callback holds the
  // coordinator weakly, so a label arriving after the coordinator is gone is dropped.
  feature->selectedLabel_ = services.feature<SwitchingFeature>().switching()->followSelectedLabel(
      [cat = std::weak_ptr<CatCoordinator>(feature->coordinator_)](const std::optional<std::string>& label) {
        if (const auto c = cat.lock()) c->inputChanged(label);
      });
  return feature;
}

// Each build of the pane gets the settings, a weakly held reset and the coordinator's
// motionLimited function as it is at that moment.
PaneRegistration CatFeature::pane(std::shared_ptr<CatCoordinator> cat) {
  return {
      catPane, [cat = std::move(cat)](const SettingsServices&) {
        return platform::views::component<CatPane>(CatPane::Content{.settings = cat->settings(),
                                                                    .resetPosition =
                                                                        [weak = std::weak_ptr<CatCoordinator>(cat)] {
                                                                          if (const auto c = weak.lock())
                                                                            c->resetPosition();
                                                                        },
                                                                    .motionLimited = cat->motionLimited()});
      }};
}

// The coordinator starts the controller itself, after handing it the actions.
void CatFeature::start() { coordinator_->start(); }

void CatFeature::stop() { coordinator_->stop(); }

}  // namespace pommelbox
