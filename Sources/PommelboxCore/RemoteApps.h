#pragma once

#include <cstdint>

namespace pommelbox::RemoteApps {

// What a frontmost app that shows another computer is: a virtual machine
// or a remote desktop.
enum class Kind : std::uint8_t { guestOS, remoteScreen };

}  // namespace pommelbox::RemoteApps
