#pragma once
// Where the drawer remembers the tab it showed last, in the standard domain,
// read once when made:
//
//   "notes.lastTab"  a tab's raw value ("memos", "files", "clipboard"),
//                    default "memos"
//
// The key keeps the notes' prefix it has always had. Anything else under
// it reads as the memos and is not rewritten. Its changes are announced to
// `owner`, when there is one.

#include <memory>

#include "Platform/Foundation/Setting.h"
#include "PommelboxUI/Drawer/DrawerTab.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

struct DrawerTabSettings {
  static constexpr const char* lastTabKey = "notes.lastTab";

  // Reads; writes nothing.
  DrawerTabSettings(platform::ObservableObject* owner, const std::shared_ptr<platform::DefaultsDomain>& defaults);

  platform::Setting<DrawerTab> lastTab;
};

}  // namespace pommelbox
