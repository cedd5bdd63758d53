#pragma once
// The menu-bar app's program: what main does once it has chosen the app
// over the render tool (RenderUI.h), kept in the library so that main itself
// holds nothing else.
//
// The app runs as an accessory (no Dock icon) until it is told to quit. A
// runtime folder the user cannot trust (PrivateFolder.h) ends it at once,
// before it makes anything: one line on standard error says which folder,
// why and what to do, and the status is 1.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxUI/App/AppDelegate.h"

namespace platform::network {
class HttpTransport;
}

namespace pommelbox::AppMain {

// What the app takes from its Info.plist ("CFBundleShortVersionString",
// else "dev"; "CFBundleIdentifier") and from the environment
// ("POMMELBOX_CONFIG").
LaunchOptions launchSettings(const std::optional<platform::PlistValue::Dictionary>& info,
                             const std::optional<std::string>& configVariable);

// The update checker that "POMMELBOX_UPDATE_FEED" asks for (its value as
// set; none when unset): none when unset or empty (the maker's feed, the
// delegate's default); one that never checks for "off" and for a value
// that is no acceptable feed URL (that is logged); else one that reads the
// feed at that URL over `transport`.
std::shared_ptr<UpdateChecking> updateChecker(const std::optional<std::string>& feedVariable,
                                              const std::string& appVersion,
                                              std::shared_ptr<platform::network::HttpTransport> transport);

// The program; its exit status.
int run();

}  // namespace pommelbox::AppMain
