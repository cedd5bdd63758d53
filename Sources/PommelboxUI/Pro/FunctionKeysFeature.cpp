/*
 * Wires up the function-keys feature. The live setting pairs the system's function-key mode with
 * an external-keyboard remapper that runs hidutil; a preview launch gets an ephemeral setting
 * instead. create builds the feature, picks the setting and adds the setting's menu part to the
 * status menu. addPaneParts hands the same kind of setting to the keyboard pane.
 */
#include "PommelboxUI/Pro/FunctionKeysFeature.h"

#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Pro/HIDUtilRunner.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Pro/ExternalKeyboardRemapper.h"
#include "PommelboxUI/Pro/FunctionKeyMode.h"
#include "PommelboxUI/Pro/FunctionKeysSetting.h"
#include "PommelboxUI/Pro/KeyboardPane.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"

namespace pommelbox {

FunctionKeysFeature::FunctionKeysFeature(const Context& context) {
  // The context's pointers are dereferenced without checks; create fills each one from the
  // platform services.
  auto remapper = std::make_shared<HIDUtilKeyboardRemapper>(HIDUtilKeyboardRemapper::Dependencies{
      .defaults = context.defaults,
      .hid = *context.hid,
      .mainRunLoop = *context.mainRunLoop,
      .mainQueue = *context.mainQueue,
      .runner = std::make_shared<LiveHIDUtilRunner>(),
  });
  // The mode is given the system-wide defaults, and the remapper is given the app's own defaults.
  setting_ = std::make_shared<FunctionKeysSetting>(
      std::make_shared<LiveFunctionKeyMode>(*context.hid, context.globalDefaults), std::move(remapper));
}

// Leaves setting_ empty; create sets the ephemeral setting before anything reads it.
FunctionKeysFeature::FunctionKeysFeature() = default;

FunctionKeysFeature::~FunctionKeysFeature() = default;

std::shared_ptr<FunctionKeysFeature> FunctionKeysFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  std::shared_ptr<FunctionKeysFeature> feature;
  // Writes the system's key mapping: its remapper runs hidutil, which no
  // platform service stands in for.
  if (services.launch().preview) {
    feature = std::shared_ptr<FunctionKeysFeature>(new FunctionKeysFeature());
    // In a preview launch no live service is built, and the setting changes nothing outside the
    // app.
    feature->setting_ = FunctionKeysSetting::ephemeral();
  } else {
    feature =
        std::shared_ptr<FunctionKeysFeature>(new FunctionKeysFeature(Context{.defaults = os.standardDefaults(),
                                                                             .globalDefaults = os.globalDefaults(),
                                                                             .hid = &os.hid(),
                                                                             .mainRunLoop = &os.mainRunLoop(),
                                                                             .mainQueue = &os.mainQueue()}));
  }
  // The menu part holds the setting shared, so the setting stays alive for as long as the status
  // menu keeps the part.
  services.statusMenu()->add(menuPart(feature->setting_));
  return feature;
}

MenuPart FunctionKeysFeature::menuPart(std::shared_ptr<FunctionKeysControlling> functionKeys) {
  // fill copies standard() into the menu's state. The toggle action reads standard() again when it
  // runs and sets its opposite, so it acts on the current mode, not on what the menu last showed.
  return {.fill = [functionKeys](MenuState& state) { state.functionKeysStandard = functionKeys->standard(); },
          .actions = MenuActions().on<MenuAction::ToggleFunctionKeys>(
              [functionKeys](const MenuAction::ToggleFunctionKeys&) { functionKeys->set(!functionKeys->standard()); })};
}

void FunctionKeysFeature::addPaneParts(PaneParts& parts, std::shared_ptr<FunctionKeysSetting> setting) {
  // The pane content gets the setting when its parts are put together.
  parts.add<KeyboardPaneContent>([setting = std::move(setting)](KeyboardPaneContent& c) { c.functionKeys = setting; });
}

}  // namespace pommelbox
