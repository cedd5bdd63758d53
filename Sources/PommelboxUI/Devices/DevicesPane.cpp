/*
 * Builds the Devices tab's view from the connected-device list, the profile controller and the
 * history recorder. The view observes only the list, so a finished refresh rebuilds the body. The
 * body lays out the refresh row, the profile card, one section per bus from allBuses, and the
 * history card. Each section reads that bus's devices from the list's last snapshot.
 */
#include "PommelboxUI/Devices/DevicesPane.h"

#include <string>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/Devices/ConnectedDeviceList.h"
#include "PommelboxUI/Devices/ConnectionHistoryCard.h"
#include "PommelboxUI/Devices/DeviceProfileCard.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

SymbolName busSymbol(ConnectedDevice::Bus bus) {
  switch (bus) {
    case ConnectedDevice::Bus::usb: return "cable.connector"_symbol;
    case ConnectedDevice::Bus::thunderbolt: return "bolt.horizontal"_symbol;
    case ConnectedDevice::Bus::bluetooth: return "dot.radiowaves.left.and.right"_symbol;
  }
  // Reached only for a value outside the three cases; it falls back to the USB symbol.
  return "cable.connector"_symbol;
}

class DevicesPaneView final : public Component {
 public:
  // Only the list is observed here: a refresh that starts or finishes rebuilds the body, spinner
  // and sections included.
  explicit DevicesPaneView(DevicesPaneContent content) : content_(std::move(content)) { observe(*content_.list); }

  View body() override {
    const ConnectedDeviceList& list = *content_.list;
    // The button holds the list weakly, so a pressed button never keeps the list alive after the
    // pane goes.
    std::vector<View> refreshRow{Button(L10n::t(Key::devicesRefresh),
                                        [weak = std::weak_ptr<ConnectedDeviceList>(content_.list)] {
                                          if (const auto l = weak.lock()) l->refresh();
                                        })
                                     .buttonStyle(SecondaryButtonStyle{})
                                     .disabled(list.loading())};
    if (list.loading())
      refreshRow.push_back(
          ProgressView().frame({.width = 16, .height = 16}).accessibilityIdentifier("devices.loading"));
    refreshRow.push_back(Spacer());

    std::vector<View> items{HStack(VAlign::center, std::move(refreshRow)), DeviceProfileCard(content_.profiles)};
    // Each section is identified by its bus's raw name, so the sections keep their identity when a
    // rebuild changes their contents.
    for (const ConnectedDevice::Bus bus : allBuses) items.push_back(section(bus).id(std::string(toRaw(bus))));
    items.push_back(ConnectionHistoryCard(content_.history, content_.calendar));
    return PaneContainer(L10n::t(Key::tabDevices), L10n::t(Key::devicesDesc), true,
                         {VStack(HAlign::leading, 20, std::move(items))})
        .onAppear([weak = std::weak_ptr<ConnectedDeviceList>(content_.list)] {
          if (const auto l = weak.lock()) l->refresh();
        });
  }

 private:
  View section(ConnectedDevice::Bus bus) const {
    const std::vector<ConnectedDevice> devices = content_.list->devices(bus);
    std::vector<View> header{Image(busSymbol(bus)).frame({.width = 20}).accessibilityHidden(),
                             Text(ConnectedDeviceText::title(bus)).fontWeight(FontWeight::semibold), Spacer()};
    // The count appears only for a bus with devices; an empty bus shows no "0".
    if (!devices.empty())
      header.push_back(Text(std::to_string(devices.size())).foreground(Color::secondaryLabel).monospacedDigit());
    std::vector<View> rows{HStack(VAlign::center, 8, std::move(header))};
    // lastChecked is empty until the first refresh finishes, so an empty bus shows just its header
    // until then rather than a wrong "none".
    if (devices.empty() && content_.list->lastChecked())
      rows.push_back(Text(L10n::t(Key::devicesNone)).font(TextStyle::callout).foreground(Color::secondaryLabel));
    for (const ConnectedDevice& device : devices) {
      std::vector<View> lines{Text(device.name)};
      if (const auto detail = ConnectedDeviceText::detail(device))
        lines.push_back(Text(*detail).font(TextStyle::caption).foreground(Color::secondaryLabel));
      // Rows are identified by device id, so a refresh that re-sorts the list moves rows rather
      // than rebuilding them.
      rows.push_back(VStack(HAlign::leading, 2, std::move(lines)).id(device.id));
    }
    return VStack(HAlign::leading, 10, std::move(rows)).modifier(Card{16});
  }

  DevicesPaneContent content_;
};

}  // namespace

View DevicesPane(DevicesPaneContent content) { return component<DevicesPaneView>(std::move(content)); }

}  // namespace pommelbox
