#pragma once
// The drawer's tabs, in the order of its tab bar.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class DrawerTab { memos, files, clipboard };
const std::vector<DrawerTab>& allDrawerTabs();
std::string toRaw(DrawerTab tab);
template <>
std::optional<DrawerTab> fromRaw<DrawerTab>(std::string_view raw);

}  // namespace pommelbox
