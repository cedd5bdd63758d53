/*
 * Connects the app to its input method. It builds an installer for the copy carried in the app's
 * resources and an InputMethodController that exchanges state and commands with the input method
 * through distributed notifications. The controller reads the enabled and current sources from the
 * input-source directory, selects sources through the engine's catalogue, and schedules work on
 * the main queue. Once the model is built, the engine is handed weak callbacks into the
 * controller. start, the permission retry and the Switching pane's card all go to the same
 * controller.
 */
#include "PommelboxUI/App/InputMethodFeature.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/Engine/WeakCallback.h"
#include "PommelboxCore/PommelIMEBridge.h"
#include "PommelboxCore/PommelIMEInstaller.h"
#include "PommelboxUI/App/EngineFeature.h"
#include "PommelboxUI/App/FeatureServices.h"
#include "PommelboxUI/App/InputSourceDirectory.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/Switching/SwitchingPane.h"

namespace pommelbox {

InputMethodFeature::InputMethodFeature(const Context& context) : engine_(context.engine) {
  // This stays nullopt when the bundle has no resource path; otherwise it is the input method
  // bundle's path inside the resources.
  std::optional<std::string> carried;
  if (const auto resources = platform::bundle::resourcePath()) {
    carried = platform::files::join(*resources, std::string(PommelIMEBridge::bundleFileName));
  }
  auto installer =
      std::make_shared<PommelIMEInstaller>(std::move(carried), PommelIMEInstaller::defaultInstallDirectory(),
                                           PommelIMEInstaller::Dependencies{.workspace = context.workspace});
  // Both pointers are captured raw, so the notification center and the main queue must outlive the
  // controller.
  platform::DistributedNotificationCenter* center = context.notifications;
  platform::DispatchQueue* main = context.mainQueue;
  controller_ = InputMethodController::create({
      .installer = installer,
      .enabledSources = [directory = context.directory] { return directory->enabledSources(); },
      .observeState =
          [center](InputMethodController::StateHandler handler) {
            // The observer listens for the state notification from any sender and passes only its
            // userInfo on. What addObserver returns becomes the controller's subscription.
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
      .store = context.inputMethodDefaults,
      .currentSourceID = [directory = context.directory] { return directory->currentID(); },
      .selectSource = InputMethodController::selectingThrough(context.catalog, installer),
      .settings = context.defaults,
      .schedule = [main](double seconds,
                         std::function<void()> action) { main->asyncAfter(seconds, std::move(action)); },
      .openURL = [workspace = context.workspace](const std::string& url) { workspace->open(url); },
  });
}

InputMethodFeature::~InputMethodFeature() = default;

// The engine module must already be among the services, because its catalogue and coordinator are
// read here.
std::shared_ptr<InputMethodFeature> InputMethodFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  const EngineFeature& engine = services.feature<EngineFeature>();
  return std::make_shared<InputMethodFeature>(
      Context{.workspace = os.workspace(),
              .notifications = &os.distributedNotifications(),
              .inputMethodDefaults = os.defaultsSuite(std::string(PommelIMEBridge::bundleID)),
              .defaults = os.standardDefaults(),
              .mainQueue = &os.mainQueue(),
              .directory = services.inputSourceDirectory(),
              .catalog = engine.catalog(),
              .engine = engine.engine()});
}

void InputMethodFeature::contribute(AppModel::Dependencies& model) { model.inputMethod = controller_; }

// The model itself is not used; this step only wires the engine to the controller.
void InputMethodFeature::modelBuilt(const std::shared_ptr<AppModel>& /*model*/) {
  // The engine asks the input method before it switches between a rule's
  // two sources; a controller that is gone lets it switch as usual.
  engine_->setIMELanguageToggle(weakCallback(controller_, &InputMethodController::toggleLanguage));
  engine_->setIMESelect(weakCallback(controller_, &InputMethodController::selectIMEIfPreferred));
}

void InputMethodFeature::start() { controller_->start(); }

void InputMethodFeature::retryIfPermitted() { controller_->refresh(false); }

void InputMethodFeature::addPaneParts(PaneParts& parts) const { addPaneParts(parts, controller_); }

// This takes the InputMethodControlling interface, so any implementation of it can fill the
// Switching pane's input-method card.
void InputMethodFeature::addPaneParts(PaneParts& parts, std::shared_ptr<InputMethodControlling> controller) {
  parts.add<SwitchingPaneContent>(
      [controller = std::move(controller)](SwitchingPaneContent& c) { c.inputMethod = controller; });
}

}  // namespace pommelbox
