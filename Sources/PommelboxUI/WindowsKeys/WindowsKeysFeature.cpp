/*
 * Assembles the Windows keys: the constructor builds the probes, the Finder cut coordinator, the
 * tap and the other helpers over the platform services, hands them all to one
 * WindowsKeysController, and connects a FrontmostAppObserver to it through a weak reference.
 * create finishes the connections that need a shared owner: it adds the status menu's row and
 * subscribes the controller to the switching model's rules, keeping the token in rules_. start,
 * retryIfPermitted and stop forward to the observer and the controller, and the static
 * addPaneParts fills the Keyboard pane's two cards over whichever controller it is given.
 */
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

#include <memory>
#include <vector>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Taps/LiveGuestKeySender.h"
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"
#include "PommelboxCore/WindowsKeys/FocusProbes.h"
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"
#include "PommelboxCore/WindowsKeys/LivePasteboard.h"
#include "PommelboxCore/WindowsKeys/WindowCloser.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Keyboard/KeyboardPane.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/Shared/FrontmostAppObserver.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/WindowsKeys/ShortcutRemapCard.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysCard.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysControlling.h"

namespace pommelbox {

namespace {

// The status menu's row of `windowsKeys`, which observes it.
MenuPart menuPart(std::shared_ptr<WindowsKeysControlling> windowsKeys) {
  // The lambdas capture the shared pointer, so the menu keeps the controller alive for as long as
  // it keeps this part; toggle reads the current state and writes its negation, so two clicks
  // leave the switch where it was.
  return {.toggles = {{.id = "windowsKeys",
                       .title = L10n::Key::menuWindowsKeysUse,
                       .symbol = "command",
                       .rank = 20,
                       .isOn = [windowsKeys] { return windowsKeys->isEnabled(); },
                       .toggle = [windowsKeys] { windowsKeys->setEnabled(!windowsKeys->isEnabled()); }}},
          .observed = {windowsKeys}};
}

// `windowsKeys` told the rules of `switching` each time they are set,
// synchronously, for as long as the token lives.
platform::Subscription followRules(SwitchingModel& switching, std::shared_ptr<WindowsKeysControlling> windowsKeys) {
  return switching.followRules(
      [keys = std::weak_ptr<WindowsKeysControlling>(windowsKeys)](const std::vector<Rule>& rules) {
        // Only a weak pointer is held, so the switching model's subscription never keeps the
        // controller alive; once the controller is gone, rule changes are dropped without a call.
        if (const auto k = keys.lock()) k->rulesChanged(rules);
      });
}

}  // namespace

WindowsKeysFeature::WindowsKeysFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  platform::DispatchQueue& main = os.mainQueue();
  // One text probe serves both the Finder cut coordinator and the controller, so both judge text
  // editing through the same object.
  auto textProbe = std::make_shared<LiveTextEditingProbe>(services.focusedElement());
  // The coordinator reads time from the uptime clock and does its work on the main queue, the same
  // queue the tap, window closer and force-quit opener are given.
  auto finderCut = std::make_shared<FinderCutCoordinator>(std::make_shared<LivePasteboard>(os.pasteboard()), textProbe,
                                                          os.uptimeClock(), FinderCutCoordinator::onQueue(main));
  // The one opener is passed twice, as the opener and as the source of its failures, so the
  // controller hears the failures of the very opener it uses.
  auto forceQuit = std::make_shared<LiveForceQuitOpener>(main);
  // Accessibility is checked and requested through lambdas that capture the permissions service,
  // so every call asks it afresh rather than using a value read while building.
  controller_ = WindowsKeysController::create({
      .tap = std::make_shared<WindowsKeysTap>(os.eventSystem(), os.accessibility(), main),
      .accessibilityGranted = [permissions = services.permissions()] { return permissions->accessibilityGranted(); },
      .requestAccessibility = [permissions = services.permissions()] { permissions->requestAccessibility(); },
      .finderCut = finderCut,
      .textProbe = textProbe,
      .fileViewProbe = std::make_shared<LiveFileViewProbe>(services.focusedElement()),
      .windowCloser = std::make_shared<LiveWindowCloser>(os.workspace(), os.accessibility(), main),
      .keySender = std::make_shared<LiveGuestKeySender>(os.eventSystem(), os.accessibility()),
      .forceQuitOpener = forceQuit,
      .forceQuitFailures = forceQuit,
      .cutNotice = services.notices(),
      .settings = os.standardDefaults(),
  });
  // The observer is only made here and reports nothing until start; its callback holds a weak
  // pointer, so it never keeps the controller alive or calls it after it is gone.
  frontmost_ = FrontmostAppObserver::create(os.workspace(), main);
  frontmost_->onChange =
      [weak = std::weak_ptr<WindowsKeysController>(controller_)](const std::optional<std::string>& bundleID) {
        if (const auto controller = weak.lock()) controller->frontmostAppChanged(bundleID);
      };
}

WindowsKeysFeature::~WindowsKeysFeature() = default;

std::shared_ptr<WindowsKeysFeature> WindowsKeysFeature::create(const FeatureServices& services) {
  // The constructor is private, which std::make_shared cannot reach, so the object is made with
  // new and adopted at once.
  auto feature = std::shared_ptr<WindowsKeysFeature>(new WindowsKeysFeature(services));
  // The menu row and the rules subscription need the controller already built, so they are added
  // here after construction.
  services.statusMenu()->add(menuPart(feature->controller_));
  // The switching feature must already be registered with the services, since its model is
  // dereferenced here; the token in rules_ ends the subscription together with the feature.
  feature->rules_ = followRules(*services.feature<SwitchingFeature>().switching(), feature->controller_);
  return feature;
}

void WindowsKeysFeature::start() {
  frontmost_->start();
  controller_->start();
}

// Whether a retry happens is decided by the controller; this only forwards.
void WindowsKeysFeature::retryIfPermitted() { controller_->retryIfNeeded(); }

void WindowsKeysFeature::stop() { controller_->shutdown(); }

void WindowsKeysFeature::addPaneParts(PaneParts& parts, std::shared_ptr<WindowsKeysController> controller) {
  // A null controller leaves both slots unfilled.
  if (!controller) return;
  // Each slot gets a factory that is called with the pane's services when the card is built, and
  // lists the controller as the object the pane follows.
  parts.fill(KeyboardPaneSlots::windowsKeysCard,
             [controller](const KeyboardCardServices& given) {
               return WindowsKeysCard({.windowsKeys = controller,
                                       .privacyPanes = given.privacyPanes,
                                       .pickApp = given.pickApp,
                                       .workspace = given.workspace});
             },
             {controller});
  parts.fill(KeyboardPaneSlots::remapCard,
             [controller](const KeyboardCardServices& given) {
               // When the pane supplies no event monitors, the remap card gets a fresh
               // EventMonitors of its own.
               return platform::views::component<ShortcutRemapCard>(
                   controller, given.monitors ? given.monitors : std::make_shared<platform::EventMonitors>());
             },
             {controller});
}

}  // namespace pommelbox
