#pragma once
// The Devices tab: a refresh row, the device-profile card, one card per bus
// of the last snapshot of connected devices, and the connection history.
// Every appearance of the tab refreshes the list once (the list drops the
// call while a refresh runs); until the first refresh has finished an empty
// bus shows only its header, afterwards "none".

#include <memory>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Views/View.h"
#include "PommelboxUI/Features/PaneParts.h"

namespace pommelbox {

class ConnectedDeviceList;
class ConnectionHistoryRecorder;
class DeviceProfileController;

struct DevicesPaneContent {
  std::shared_ptr<ConnectedDeviceList> list;
  std::shared_ptr<DeviceProfileController> profiles;
  std::shared_ptr<ConnectionHistoryRecorder> history;
  // The history's days and times.
  platform::Calendar calendar = platform::Calendar::current();
};

// What another module fills of the pane: the connection history's recorder,
// whose card the pane makes.
struct DevicesPaneSlots {
  static constexpr PaneSlot<std::shared_ptr<ConnectionHistoryRecorder>> history{"devices.connectionHistory"};
};

platform::views::View DevicesPane(DevicesPaneContent content);

}  // namespace pommelbox
