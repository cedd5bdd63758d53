#pragma once
// What the app knows of itself and its environment when it starts: main
// fills it in, the delegate and the feature modules read it. It holds
// nothing only a test would set: what a program needs of the machine (its
// folders, the tools it runs) comes from the platform services and their
// options.

#include <memory>
#include <optional>
#include <string>

namespace pommelbox {

class UpdateChecking;

struct LaunchOptions {
  // "CFBundleShortVersionString" of the app's Info.plist; "dev" without.
  std::string appVersion = "dev";
  // None: no check for another running copy.
  std::optional<std::string> bundleIdentifier;
  // The rule file named by "POMMELBOX_CONFIG", as set; none or empty: the
  // default one.
  std::optional<std::string> configOverride;
  // The app runs in the sandbox ("APP_SANDBOX_CONTAINER_ID" is set, to any
  // value): the Finder requests write only into folders the user granted.
  bool sandboxed = false;
  // Where updates are looked for; none: the maker's feed, over the
  // program's HTTP transport.
  std::shared_ptr<UpdateChecking> updateChecker;
  // The fonts of the menu and the windows are loaded on a thread of their
  // own while the launch goes on (FontPreload.h), once this copy knows
  // it runs; off: by the first text laid out.
  bool preloadFonts = false;
};

}  // namespace pommelbox
