/*
 * Builds the mouse-buttons feature around one MouseButtonsSetting. The setting drives a
 * MouseButtonTap made from the platform's event system, accessibility and main queue, and it keeps
 * its choice in the standard defaults. The permission retry refreshes that setting only while it
 * reports needing Accessibility. The pane gets a card factory that shares the same setting.
 */
#include "PommelboxUI/MouseButtons/MouseButtonsFeature.h"

#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/MouseButtons/MouseButtonsCard.h"
#include "PommelboxUI/MouseButtons/MouseButtonsSetting.h"
#include "PommelboxUI/Pro/PointerPane.h"

namespace pommelbox {

MouseButtonsFeature::MouseButtonsFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  setting_ = std::make_shared<MouseButtonsSetting>(
      std::make_shared<MouseButtonTap>(os.eventSystem(), os.accessibility(), os.mainQueue()), os.standardDefaults());
}

MouseButtonsFeature::~MouseButtonsFeature() = default;

std::shared_ptr<MouseButtonsFeature> MouseButtonsFeature::create(const FeatureServices& services) {
  // Uses new rather than make_shared because the constructor is private.
  return std::shared_ptr<MouseButtonsFeature>(new MouseButtonsFeature(services));
}

void MouseButtonsFeature::retryIfPermitted() {
  // While the tap is running or the switch is off, the retry does nothing.
  if (setting_->needsAccessibility()) setting_->refresh();
}

void MouseButtonsFeature::addPaneParts(PaneParts& parts, std::shared_ptr<MouseButtonsSetting> setting) {
  // A null setting leaves the Pointer pane's slot unfilled.
  if (!setting) return;
  parts.fill(PointerPaneSlots::mouseButtonsCard, [setting = std::move(setting)](const PrivacyPanes& privacyPanes) {
    return MouseButtonsCard(setting, privacyPanes);
  });
}

}  // namespace pommelbox
