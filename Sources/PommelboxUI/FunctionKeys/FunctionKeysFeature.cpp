/*
 * Wires the function-key feature. It builds the live mode service and a HIDUtil remapper over the
 * platform services and joins them in one FunctionKeysSetting. It then hands that setting to the
 * status menu row and to the Keyboard pane card. Both share the same setting, so a change made
 * through either shows in the other.
 */
#include "PommelboxUI/FunctionKeys/FunctionKeysFeature.h"

#include <memory>

#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Pro/HIDUtilRunner.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/FunctionKeys/ExternalKeyboardRemapper.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysCard.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysControlling.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/Keyboard/KeyboardPane.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"

namespace pommelbox {

namespace {

// The status menu's row of `functionKeys`.
MenuPart menuPart(std::shared_ptr<FunctionKeysControlling> functionKeys) {
  // F1, F2 ... as standard function keys, or as special keys.
  return {.toggles = {{.id = "functionKeys",
                       .title = L10n::Key::menuFunctionKeysUse,
                       .symbol = "fn",
                       .rank = 30,
                       .isOn = [functionKeys] { return functionKeys->standard(); },
                       .toggle = [functionKeys] { functionKeys->set(!functionKeys->standard()); }}}};
}

// The Keyboard pane's function-key card, over `setting`.
void addFunctionKeysCard(PaneParts& parts, std::shared_ptr<FunctionKeysSetting> setting) {
  if (!setting) return;
  parts.fill(KeyboardPaneSlots::functionKeysCard, [setting = std::move(setting)] { return FunctionKeysCard(setting); });
}

}  // namespace

FunctionKeysFeature::FunctionKeysFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // Made through make_shared because the remapper's delayed passes take weak references from it.
  // No toolQueue is given, so the utility runs on the remapper's own serial queue.
  auto remapper = std::make_shared<HIDUtilKeyboardRemapper>(HIDUtilKeyboardRemapper::Dependencies{
      .defaults = os.standardDefaults(),
      .hid = os.hid(),
      .mainRunLoop = os.mainRunLoop(),
      .mainQueue = os.mainQueue(),
      .runner = std::make_shared<LiveHIDUtilRunner>(),
  });
  // Building the setting reads the mode at once and, when the mode is readable, runs a first
  // remapper pass.
  setting_ = std::make_shared<FunctionKeysSetting>(std::make_shared<LiveFunctionKeyMode>(os.hid(), os.globalDefaults()),
                                                   std::move(remapper));
}

FunctionKeysFeature::~FunctionKeysFeature() = default;

std::shared_ptr<FunctionKeysFeature> FunctionKeysFeature::create(const FeatureServices& services) {
  // The constructor is private, so make_shared cannot reach it. The menu row is added only once
  // setting_ exists, because its closures copy that pointer.
  auto feature = std::shared_ptr<FunctionKeysFeature>(new FunctionKeysFeature(services));
  services.statusMenu()->add(menuPart(feature->setting_));
  return feature;
}

void FunctionKeysFeature::addPaneParts(PaneParts& parts) const { addFunctionKeysCard(parts, setting_); }

}  // namespace pommelbox
