#pragma once
// The app's own view of its login item, as the status menu, the General
// pane and the render tool show it. Never stored.

#include <cstdint>

#include "Platform/ServiceManagement/LoginItem.h"

namespace pommelbox {

enum class LoginItemStatus : std::uint8_t {
  enabled,           // registered; the app starts at login
  disabled,          // not registered
  requiresApproval,  // registered, waiting for the user's approval
  unavailable,       // the system cannot find the item, or reports a status this app does not know
};

LoginItemStatus loginItemStatus(platform::LoginItem::Status status);

}  // namespace pommelbox
