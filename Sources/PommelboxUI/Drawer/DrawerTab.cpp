/*
 * Lists the drawer's tabs in tab-bar order and turns each one into its stored raw text and back.
 */
#include "PommelboxUI/Drawer/DrawerTab.h"

namespace pommelbox {

const std::vector<DrawerTab>& allDrawerTabs() {
  static const std::vector<DrawerTab> tabs = {DrawerTab::memos, DrawerTab::files, DrawerTab::clipboard};
  return tabs;
}

std::string toRaw(DrawerTab tab) {
  switch (tab) {
    case DrawerTab::memos: return "memos";
    case DrawerTab::files: return "files";
    case DrawerTab::clipboard: return "clipboard";
  }
  return {};
}

template <>
std::optional<DrawerTab> fromRaw<DrawerTab>(std::string_view raw) {
  // Matches only among allDrawerTabs(), so any other text answers nullopt.
  return fromRawAmong(allDrawerTabs(), raw);
}

}  // namespace pommelbox
