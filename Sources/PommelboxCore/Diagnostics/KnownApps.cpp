/*
 * Holds the table of input tools known to remap keys or grab shortcuts, and matches it against
 * running bundle identifiers by case-insensitive prefix. detect lower-cases both sides before
 * comparing. It adds each known app at most once and returns them in the table's order.
 */
#include "PommelboxCore/Diagnostics/KnownApps.h"

#include <algorithm>

namespace pommelbox {

// Built once on first call and returned by reference. Entries whose prefix ends in "." match any
// bundle under that prefix.
const std::vector<KnownApp>& KnownApps::all() {
  static const std::vector<KnownApp> apps{
      {"Karabiner-Elements", {"org.pqrs.karabiner"}},
      {"BetterTouchTool", {"com.hegenberg.BetterTouchTool"}},
      {"Keyboard Maestro", {"com.stairways.keyboardmaestro"}},
      {"Hammerspoon", {"org.hammerspoon.hammerspoon"}},
      {"Logi Options+", {"com.logi.", "com.logitech."}},
      {"SteerMouse", {"jp.plentycom.boa.steermouse"}},
      {"Mac Mouse Fix", {"com.nuebling.mac-mouse-fix"}},
      {"LinearMouse", {"com.lujjjh.LinearMouse"}},
      {"Raycast", {"com.raycast.macos"}},
      {"Alfred", {"com.runningwithcrayons.alfred"}},
      {"Rectangle", {"com.knollsoft.rectangle"}},
      {"Parallels", {"com.parallels."}},
      {"VMware Fusion", {"com.vmware.fusion"}},
      {"Windows App / Remote Desktop", {"com.microsoft.rdc"}},
  };
  return apps;
}

namespace {
// Bundle identifiers are ASCII, so a byte-wise lower-casing is exact.
std::string asciiLower(std::string text) {
  // Only A–Z change; every other byte, including the bytes of non-ASCII UTF-8, is left as is.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}
}  // namespace

std::vector<KnownApp> ProcessScanner::detect(const std::vector<std::string>& runningBundleIDs,
                                             const std::vector<KnownApp>& known) {
  std::vector<std::string> running;
  running.reserve(runningBundleIDs.size());
  for (const std::string& id : runningBundleIDs) running.push_back(asciiLower(id));

  std::vector<KnownApp> found;
  for (const KnownApp& app : known) {
    // An app counts as running when any of its prefixes begins any running id. An upper-case
    // running id still matches, since both sides are lowered. The prefix is lowered anew for each
    // check.
    const bool isRunning = std::any_of(app.bundlePrefixes.begin(), app.bundlePrefixes.end(), [&](const auto& p) {
      const std::string prefix = asciiLower(p);
      return std::any_of(running.begin(), running.end(), [&](const std::string& id) { return id.starts_with(prefix); });
    });
    if (isRunning) found.push_back(app);
  }
  return found;
}

}  // namespace pommelbox
