#pragma once
// Bundles: the application's own resources (the stand-in for the main
// bundle's resource folder), and the property list of a bundle.
//
// A bundle is a folder "<name>.app" holding "Contents/Info.plist" (its
// property list, in the property-list JSON form) and its executable at
// "Contents/MacOS/<name>". A program runs from its bundle when its
// executable sits at that place.

#include <optional>
#include <string>

#include "Platform/Foundation/PropertyList.h"

namespace platform::bundle {

// $POMMELBOX_RESOURCES when set and not empty (running from a build tree);
// else "Resources" beside the executable's folder, as in an installed app
// ("<app>/MacOS/Pommelbox" with "<app>/Resources"), when that folder
// exists; else none.
std::optional<std::string> resourcePath();

// The running program's executable, as the system resolved it; none when it
// cannot be read.
std::optional<std::string> executablePath();

// The bundle the running program's executable sits in; none when it does
// not run from one.
std::optional<std::string> mainBundlePath();

// "<bundle>/Contents/Info.plist".
std::string infoPlistPath(const std::string& bundlePath);

// A bundle's property list; none when the file cannot be read, is not
// property-list JSON, or is not a dictionary. Values of unexpected kinds
// stay as they are: readers check each one.
std::optional<PlistValue::Dictionary> infoDictionary(const std::string& bundlePath);
// The same for the program's own bundle.
std::optional<PlistValue::Dictionary> mainInfoDictionary();

// The text under `key`; none when it is missing or not text.
std::optional<std::string> text(const std::optional<PlistValue::Dictionary>& info, const std::string& key);

}  // namespace platform::bundle
