/*
 * Builds the mouse-buttons feature: a MouseButtonTap over the platform's event system,
 * accessibility and main queue, wrapped in a MouseButtonsSetting that the feature owns. create
 * gathers those services from FeatureServices. addPaneParts hands a setting to the Pointer pane's
 * content.
 */
#include "PommelboxUI/Pro/MouseButtonsFeature.h"

#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Pro/MouseButtonsSetting.h"
#include "PommelboxUI/Pro/PointerPane.h"

namespace pommelbox {

MouseButtonsFeature::MouseButtonsFeature(const Context& context)
    : setting_(std::make_shared<MouseButtonsSetting>(
          std::make_shared<MouseButtonTap>(context.events, context.accessibility, *context.mainQueue),
          context.defaults)) {}

MouseButtonsFeature::~MouseButtonsFeature() = default;

std::shared_ptr<MouseButtonsFeature> MouseButtonsFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  return std::shared_ptr<MouseButtonsFeature>(new MouseButtonsFeature(Context{.events = os.eventSystem(),
                                                                              .accessibility = os.accessibility(),
                                                                              .defaults = os.standardDefaults(),
                                                                              .mainQueue = &os.mainQueue()}));
}

void MouseButtonsFeature::retryIfPermitted() {
  // Refreshes only while the setting still reports the missing permission, so a tap that already
  // works is left alone.
  if (setting_->needsAccessibility()) setting_->refresh();
}

void MouseButtonsFeature::addPaneParts(PaneParts& parts, std::shared_ptr<MouseButtonsSetting> setting) {
  // The lambda owns its own reference to the setting and copies that pointer into the pane content
  // when it is applied, so the pane and the feature share one setting.
  parts.add<PointerPaneContent>([setting = std::move(setting)](PointerPaneContent& c) { c.mouseButtons = setting; });
}

}  // namespace pommelbox
