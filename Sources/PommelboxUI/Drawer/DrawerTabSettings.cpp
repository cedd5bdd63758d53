/*
 * Binds lastTab to lastTabKey, with memos as the default when the value is missing or unreadable.
 */
#include "PommelboxUI/Drawer/DrawerTabSettings.h"

namespace pommelbox {

DrawerTabSettings::DrawerTabSettings(platform::ObservableObject* owner,
                                     const std::shared_ptr<platform::DefaultsDomain>& defaults)
    : lastTab(owner, defaults, platform::rawTextSetting(lastTabKey, DrawerTab::memos, fromRaw<DrawerTab>)) {}

}  // namespace pommelbox
