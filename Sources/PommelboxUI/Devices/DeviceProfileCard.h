#pragma once
// The Devices tab's card of device profiles: every saved profile with its
// summary and a Remove button, then a form that makes a profile for one of
// the keyboards and mice connected now, each of the four settings on a
// value or "keep". The chosen device is kept by its identity, not by its
// place in the list, which re-sorts on every plug: while it is away the
// picker shows the placeholder and Add is disabled. Add resets the form.

#include <memory>
#include <string>

#include "Platform/Views/View.h"

namespace pommelbox {

class DeviceProfileController;
struct DeviceProfile;

namespace DeviceProfileText {

std::string onOff(bool on);
// The settings the profile sets, each "<setting>: <value>", joined by
// " · "; empty when it sets none.
std::string summary(const DeviceProfile& profile);

}  // namespace DeviceProfileText

platform::views::View DeviceProfileCard(std::shared_ptr<DeviceProfileController> profiles);

}  // namespace pommelbox
