/*
 * Assembles the input-method feature: live() builds the controller over the installer, the
 * switching feature's directory and catalogue, the distributed notifications, the defaults and the
 * main queue. The constructor then hooks the engine's language-toggle and selection checks to the
 * controller through weak callbacks. create() adds the status-menu part and the menu bar labels,
 * both over the finished feature's controller, and keeps the label registration. start and the
 * permission retry only forward to the controller, and the static addPaneParts hands the same
 * controller to the switching pane and the onboarding.
 */
#include "PommelboxUI/InputMethod/InputMethodFeature.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/Engine/WeakCallback.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/InputMethod/InputMethodControlling.h"
#include "PommelboxUI/InputMethod/InputMethodSection.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/LiveInputSourceDirectory.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/Switching/SwitchingPane.h"

namespace pommelbox {

namespace {

// The status menu's section of `controller` and its rows; it observes it.
MenuPart menuPart(std::shared_ptr<InputMethodControlling> controller) {
  using A = MenuAction;
  // Each lambda below copies this shared pointer, so the menu's rows keep the controller alive for
  // as long as the part is held.
  const auto& ime = controller;
  return {.fill = [ime](MenuState& state) { state.ime = ime->menuState(); },
          .actions = MenuActions()
                         .on<A::SetIMEPrimary>(
                             [ime](const A::SetIMEPrimary& primary) { ime->selectPrimary(primary.sourceId); })
                         .on<A::ToggleIMEAutoConvert>([ime](const A::ToggleIMEAutoConvert&) {
                           // A state not heard yet counts as on, the input method's default.
                           const auto& state = ime->state();
                           // A heard state that is on sends false and one that is off sends true;
                           // with nothing heard yet, false is sent, turning the default off.
                           ime->setAutoConvert(state ? !state->autoConvert : false);
                         })
                         .on<A::SetUpIME>([ime](const A::SetUpIME&) { ime->setUp(); })
                         .on<A::SelectIME>([ime](const A::SelectIME&) { ime->selectIME(); }),
          .observed = {controller}};
}

// The controller over the carried copy, the user's Input Methods folder
// and the distributed notifications.
std::shared_ptr<InputMethodController> live(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  const SwitchingFeature& switchingFeature = services.feature<SwitchingFeature>();
  std::optional<std::string> carried;
  // With no resources folder the installer is given no carried path.
  if (const auto resources = os.resourcesFolder()) {
    carried = platform::files::join(*resources, std::string(PommelIMEBridge::bundleFileName));
  }
  const auto workspace = os.workspace();
  // One installer is shared by the controller and the source-selecting callback below.
  auto installer = std::make_shared<PommelIMEInstaller>(
      std::move(carried), os.inputMethodsFolder(),
      PommelIMEInstaller::Dependencies{.workspace = workspace, .trashFolder = os.trashFolder()});
  const std::shared_ptr<platform::DistributedNotificationCenter> center = os.distributedNotifications();
  // Delayed actions from the controller's schedule run on this main queue.
  const platform::WeakDispatchQueue main = os.mainQueue();
  const std::shared_ptr<LiveInputSourceDirectory> directory = switchingFeature.directory();
  return InputMethodController::create({
      .installer = installer,
      .enabledSources = [directory] { return directory->enabledSources(); },
      .observeState =
          [center](InputMethodController::StateHandler handler) {
            // Each state notification's userInfo goes straight to the controller's handler, and
            // the observer's result is returned to the controller.
            return center->addObserver(
                std::string(PommelIMEBridge::stateName), std::nullopt,
                [handler = std::move(handler)](const platform::DistributedNotification& n) { handler(n.userInfo); });
          },
      .send =
          [center](std::string_view name, std::optional<platform::PlistValue::Dictionary> userInfo) {
            (void)center->post(std::string(name), std::nullopt, std::move(userInfo));
          },
      // Without its domain the input method is driven all the same; its
      // state is then not seeded and commands are not kept.
      .store = os.defaultsSuite(std::string(PommelIMEBridge::bundleID)),
      .currentSourceID = [directory] { return directory->currentID(); },
      .selectSource = InputMethodController::selectingThrough(switchingFeature.catalog(), installer),
      .settings = os.standardDefaults(),
      .schedule = [main](double seconds, std::function<void()> action) { main.asyncAfter(seconds, std::move(action)); },
      .openURL = [workspace](const std::string& url) { workspace->open(url); },
  });
}

// The label and badge of its source, as `controller` gives them.
SwitchingModel::OwnSourceLabels sourceLabels(std::shared_ptr<InputMethodControlling> controller) {
  // Held weakly so the switching model's labels do not keep the controller alive; once it is gone,
  // every source gets no label and no badge.
  const std::weak_ptr<InputMethodControlling> weak = controller;
  return {
      .label = [weak](const std::string& sourceID) -> std::optional<std::string> {
        const auto ime = weak.lock();
        return ime ? ime->sourceLabel(sourceID) : std::nullopt;
      },
      .badge = [weak](const std::string& sourceID) -> std::optional<StatusBadge> {
        const auto ime = weak.lock();
        return ime ? ime->sourceBadge(sourceID) : std::nullopt;
      },
  };
}

}  // namespace

// controller_ is built in the initializer, before the engine hooks below refer to it.
InputMethodFeature::InputMethodFeature(const FeatureServices& services) : controller_(live(services)) {
  const SwitchingFeature& switchingFeature = services.feature<SwitchingFeature>();
  // The engine asks the input method before it switches between a rule's
  // two sources; a controller that is gone lets it switch as usual.
  imeLanguageToggle_ = switchingFeature.engine()->addIMELanguageToggle(
      weakCallback(controller_, &InputMethodController::toggleLanguage));
  // The returned subscriptions are kept for the feature's lifetime.
  imeSelect_ =
      switchingFeature.engine()->addIMESelect(weakCallback(controller_, &InputMethodController::selectIMEIfPreferred));
}

InputMethodFeature::~InputMethodFeature() = default;

std::shared_ptr<InputMethodFeature> InputMethodFeature::create(const FeatureServices& services) {
  // Built with new because the constructor is private, which make_shared could not reach.
  auto feature = std::shared_ptr<InputMethodFeature>(new InputMethodFeature(services));
  // The status-menu part holds its own shared reference to the controller.
  services.statusMenu()->add(menuPart(feature->controller_));
  // Keeps the switching model's label registration; the labels themselves hold the controller only
  // weakly.
  feature->sourceLabels_ =
      services.feature<SwitchingFeature>().switching()->labelOwnSources(sourceLabels(feature->controller_));
  return feature;
}

void InputMethodFeature::start() { controller_->start(); }

// A shallow refresh recomputes the status without asking the input method.
void InputMethodFeature::retryIfPermitted() { controller_->refresh(false); }

void InputMethodFeature::addPaneParts(PaneParts& parts) const { addPaneParts(parts, controller_); }

void InputMethodFeature::addPaneParts(PaneParts& parts, std::shared_ptr<InputMethodControlling> controller) {
  // A null controller adds neither part.
  if (!controller) return;
  // The section is built with the pane's privacy panes, and the pane follows the controller passed
  // as the last argument.
  parts.fill(SwitchingPaneSlots::inputMethod,
             [controller](const PrivacyPanes& privacy) {
               return platform::views::component<InputMethodSection>(controller, privacy);
             },
             {controller});
  // The onboarding gets the same controller, seen only through its set-up interface.
  parts.fill(OnboardingWindowSlots::inputMethodSetup,
             [controller]() -> std::shared_ptr<InputMethodSetupControlling> { return controller; });
}

}  // namespace pommelbox
