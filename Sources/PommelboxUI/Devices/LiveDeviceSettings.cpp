/*
 * Reads and writes the four profile settings through the feature controllers that own them.
 * current() gathers them into one DeviceSettings. apply() compares each setting and calls a
 * controller only for the ones that differ.
 */
#include "PommelboxUI/Devices/LiveDeviceSettings.h"

#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysControlling.h"

namespace pommelbox {

LiveDeviceSettings::LiveDeviceSettings(std::shared_ptr<FunctionKeysSetting> functionKeys,
                                       std::shared_ptr<WindowsKeysControlling> windowsKeys,
                                       std::shared_ptr<ProController> pro)
    : functionKeys_(std::move(functionKeys)), windowsKeys_(std::move(windowsKeys)), pro_(std::move(pro)) {}

DeviceSettings LiveDeviceSettings::current() const {
  // The values are in the order DeviceSettings takes them: function keys, Windows keys, mouse
  // scroll, trackpad scroll.
  return {functionKeys_->standard(), windowsKeys_->isEnabled(), pro_->scrollMouse(), pro_->scrollTrackpad()};
}

void LiveDeviceSettings::apply(const DeviceSettings& settings) {
  // While the function-key mode is unavailable, that setting is skipped; the other three are still
  // applied.
  if (functionKeys_->available() && functionKeys_->standard() != settings.functionKeys)
    functionKeys_->set(settings.functionKeys);
  if (windowsKeys_->isEnabled() != settings.windowsKeys) windowsKeys_->setEnabled(settings.windowsKeys);
  if (pro_->scrollMouse() != settings.scrollMouse) pro_->setScrollDirection(settings.scrollMouse, ScrollDevice::mouse);
  if (pro_->scrollTrackpad() != settings.scrollTrackpad)
    pro_->setScrollDirection(settings.scrollTrackpad, ScrollDevice::trackpad);
}

}  // namespace pommelbox
