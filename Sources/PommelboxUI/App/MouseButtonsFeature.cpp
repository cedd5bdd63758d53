#include "PommelboxUI/App/MouseButtonsFeature.h"

#include "PommelboxCore/Pro/MouseButtonTap.h"
#include "PommelboxUI/Pro/MouseButtonsSetting.h"
#include "PommelboxUI/Pro/PointerPane.h"

namespace pommelbox {

MouseButtonsFeature::MouseButtonsFeature(const Context& context)
    : setting_(std::make_shared<MouseButtonsSetting>(
          std::make_shared<MouseButtonTap>(context.events, context.accessibility, *context.mainQueue),
          context.defaults)) {}

MouseButtonsFeature::~MouseButtonsFeature() = default;

void MouseButtonsFeature::retryIfPermitted() {
  if (setting_->needsAccessibility()) setting_->refresh();
}

void MouseButtonsFeature::addPaneParts(PaneParts& parts, std::shared_ptr<MouseButtonsSetting> setting) {
  parts.add<PointerPaneContent>([setting = std::move(setting)](PointerPaneContent& c) { c.mouseButtons = setting; });
}

}  // namespace pommelbox
