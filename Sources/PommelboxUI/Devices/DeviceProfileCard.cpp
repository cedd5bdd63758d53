/*
 * Renders the Devices tab's per-device profile card. It lists each profile with its device name, a
 * summary and a remove button. Under the list is a form for adding a profile for a connected input
 * device, or a note when none is connected. The form's state lives in the component: the chosen
 * device identity and four picker tokens, each starting as "keep". `draft` builds a profile from
 * them. The add button is enabled only when that draft exists, and after an add the form resets.
 * The component observes the controller, so changes to the profiles or to the connected devices
 * rebuild the body.
 */
#include "PommelboxUI/Devices/DeviceProfileCard.h"

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

std::string DeviceProfileText::onOff(bool on) { return L10n::t(on ? Key::deviceProfileOn : Key::deviceProfileOff); }

std::string DeviceProfileText::summary(const DeviceProfile& profile) {
  std::vector<std::string> parts;
  // Only the settings a profile sets appear in the summary, in this order, joined by " · ". A
  // profile that sets nothing gives an empty string.
  if (profile.functionKeys) parts.push_back(L10n::t(Key::fnKeysTitle) + ": " + onOff(*profile.functionKeys));
  if (profile.windowsKeys) parts.push_back(L10n::t(Key::deviceProfileWindowsKeys) + ": " + onOff(*profile.windowsKeys));
  if (profile.scrollMouse)
    parts.push_back(L10n::t(Key::deviceProfileScrollMouse) + ": " + MenuBuilder::scrollTitle(*profile.scrollMouse));
  if (profile.scrollTrackpad)
    parts.push_back(L10n::t(Key::deviceProfileScrollTrackpad) + ": " +
                    MenuBuilder::scrollTitle(*profile.scrollTrackpad));
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : " \u00B7 ") + part;
  return joined;
}

namespace {

constexpr const char* keep = "keep";

std::optional<bool> onOffValue(const std::string& token) {
  // "keep" leaves the setting unset, and "on" gives true. Any other token, including "off", gives
  // false.
  if (token == keep) return std::nullopt;
  return token == "on";
}

class DeviceProfileCardView final : public Component {
 public:
  explicit DeviceProfileCardView(std::shared_ptr<DeviceProfileController> profiles) : profiles_(std::move(profiles)) {
    observe(*profiles_);
  }

  View body() override {
    std::vector<View> items;
    for (const DeviceProfile& profile : profiles_->profiles()) {
      items.push_back(
          HStack(VAlign::top, {VStack(HAlign::leading, 2,
                                      {Text(profile.device.name()).fontWeight(FontWeight::medium),
                                       Text(DeviceProfileText::summary(profile))
                                           .font(TextStyle::caption)
                                           .foreground(Color::secondaryLabel)}),
                               Spacer(),
                               Button(L10n::t(Key::audioProfileRemove),
                                      [weak = std::weak_ptr<DeviceProfileController>(profiles_), id = profile.id] {
                                        // The id is captured by value and the controller weakly,
                                        // so a tap after the controller is gone does nothing.
                                        if (const auto profiles = weak.lock()) profiles->remove(id);
                                      })
                                   .buttonStyle(SecondaryButtonStyle{})})
              .id(profile.id.string()));
    }
    // With no connected device the form is replaced by a note.
    if (profiles_->connected().empty()) {
      items.push_back(
          Text(L10n::t(Key::deviceProfilesNoDevice)).font(TextStyle::callout).foreground(Color::secondaryLabel));
    } else {
      items.push_back(Divider());
      items.push_back(form());
    }
    return FeatureCard("slider.horizontal.3"_symbol, L10n::t(Key::deviceProfilesTitle),
                       L10n::t(Key::deviceProfilesDesc), VStack(HAlign::leading, 8, std::move(items)));
  }

 private:
  View form() {
    const std::vector<InputDeviceIdentity>& connected = profiles_->connected();
    // Index -1 is the placeholder entry. Each other index is the device's position in
    // `connected()` at the time the form is built.
    std::vector<PickerOption<int>> devices{{-1, L10n::t(Key::audioChooseDevice)}};
    for (std::size_t i = 0; i < connected.size(); ++i) devices.push_back({static_cast<int>(i), connected[i].name()});
    // The getter goes through `chosenIndex`, so a chosen device that disconnects shows as the
    // placeholder again. The setter resets the choice for any index outside the list.
    Binding<int> chosen([this] { return chosenIndex(); },
                        [this](int index) {
                          const auto& list = profiles_->connected();
                          if (index >= 0 && static_cast<std::size_t>(index) < list.size())
                            device_ = list[static_cast<std::size_t>(index)];
                          else
                            device_.reset();
                          // `device_` is plain component state, so the card must be invalidated by
                          // hand to show the new choice.
                          invalidate();
                        });
    return VStack(
        HAlign::leading, 8,
        {
            row(Key::audioTriggerLabel, std::move(chosen), std::move(devices), "deviceProfile.device"),
            row(Key::fnKeysTitle, bind(functionKeys_), onOffOptions(), "deviceProfile.functionKeys"),
            row(Key::deviceProfileWindowsKeys, bind(windowsKeys_), onOffOptions(), "deviceProfile.windowsKeys"),
            row(Key::deviceProfileScrollMouse, bind(scrollMouse_), scrollOptions(), "deviceProfile.scrollMouse"),
            row(Key::deviceProfileScrollTrackpad, bind(scrollTrackpad_), scrollOptions(),
                "deviceProfile.scrollTrackpad"),
            Button(L10n::t(Key::audioProfileAdd), [this] { addProfile(); })
                .buttonStyle(PrimaryButtonStyle{})
                .disabled(chosenIndex() < 0 || !draft()),
        });
  }

  // The row's title, and the picker, which is read by it.
  template <class T>
  static View row(Key title, Binding<T> selection, std::vector<PickerOption<std::type_identity_t<T>>> options,
                  std::string identifier) {
    const std::string label = L10n::t(title);
    // The fixed 150-point label width lines up the pickers across rows. The picker hides its own
    // label but still uses it for accessibility.
    return HStack(VAlign::center, {Text(label).frame({.width = 150, .alignment = Alignment::leading}),
                                   Picker(label, std::move(selection), std::move(options))
                                       .labelsHidden()
                                       .accessibilityIdentifier(std::move(identifier))});
  }

  static std::vector<PickerOption<std::string>> onOffOptions() {
    return {{keep, L10n::t(Key::audioKeep)},
            {"on", L10n::t(Key::deviceProfileOn)},
            {"off", L10n::t(Key::deviceProfileOff)}};
  }

  static std::vector<PickerOption<std::string>> scrollOptions() {
    std::vector<PickerOption<std::string>> options{{keep, L10n::t(Key::audioKeep)}};
    for (const ScrollDirection direction :
         {ScrollDirection::system, ScrollDirection::natural, ScrollDirection::traditional})
      options.push_back({std::string(toRaw(direction)), MenuBuilder::scrollTitle(direction)});
    return options;
  }

  // Where the chosen device stands in the list now; -1 while none is chosen
  // or it is not connected.
  int chosenIndex() const {
    if (!device_) return -1;
    const auto& list = profiles_->connected();
    // The device is looked up by identity each time, so its index follows the connected list as it
    // changes.
    const auto it = std::find(list.begin(), list.end(), *device_);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  }

  std::optional<DeviceProfile> draft() const {
    if (chosenIndex() < 0) return std::nullopt;
    // Each call makes a new random id. The profile that `addProfile` adds carries the id from its
    // own call.
    DeviceProfile profile{platform::Uuid::random(),
                          *device_,
                          onOffValue(functionKeys_),
                          onOffValue(windowsKeys_),
                          fromRaw<ScrollDirection>(scrollMouse_),
                          fromRaw<ScrollDirection>(scrollTrackpad_)};
    // A draft that changes nothing gives no profile, which is also what disables the add button.
    if (!profile.changesSomething()) return std::nullopt;
    return profile;
  }

  void addProfile() {
    const std::optional<DeviceProfile> profile = draft();
    if (!profile) return;
    profiles_->add(*profile);
    // After an add the form goes back to the placeholder with every setting on "keep".
    device_.reset();
    functionKeys_ = windowsKeys_ = scrollMouse_ = scrollTrackpad_ = keep;
    invalidate();
  }

  std::shared_ptr<DeviceProfileController> profiles_;
  std::optional<InputDeviceIdentity> device_;  // none: the placeholder
  std::string functionKeys_ = keep;
  std::string windowsKeys_ = keep;
  std::string scrollMouse_ = keep;
  std::string scrollTrackpad_ = keep;
};

}  // namespace

View DeviceProfileCard(std::shared_ptr<DeviceProfileController> profiles) {
  return component<DeviceProfileCardView>(std::move(profiles));
}

}  // namespace pommelbox
