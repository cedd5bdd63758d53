#pragma once
// The one classifier of apps that show another computer (virtual machines,
// remote-desktop and screen-sharing clients), by bundle identifier. Key
// handling steps back while one of them is in front: the switching engine
// skips its rules there or sends the guest key, and the Windows keys
// translate nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pommelbox::RemoteApps {

// What a frontmost app that shows another computer is: a virtual machine
// or a remote desktop.
enum class Kind : std::uint8_t {
  guestOS,       // runs or shows a whole guest system with its own input handling
  remoteScreen,  // a remote-control or screen-viewing client
};

// Lower-case bundle-identifier prefixes, searched in this order. One that
// ends in a dot matches every app of that vendor; the others match the
// named app and any identifier that continues it.
inline constexpr std::array<std::string_view, 9> guestPrefixes{
    "com.parallels.",
    "com.vmware.",
    "org.virtualbox.",
    "com.utmapp.utm",
    "com.veertu.",
    "codes.rambo.virtualbuddy",
    "com.microsoft.rdc",
    "com.apple.screensharing",
    "com.apple.remotedesktop",
};
inline constexpr std::array<std::string_view, 5> screenPrefixes{
    "com.p5sys.jump", "com.teamviewer.", "com.philandro.anydesk", "com.citrix.", "com.realvnc.",
};

// A plain prefix test on the lower-cased identifier, guest systems first.
// An app without an identifier is passed as the empty one, which has no
// kind.
std::optional<Kind> kind(std::string_view bundleID);

inline bool isRemote(std::string_view bundleID) { return kind(bundleID).has_value(); }

}  // namespace pommelbox::RemoteApps
