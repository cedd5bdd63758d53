#pragma once
// The vocabulary of the settings window: its fourteen panes, the three
// sidebar groups that hold them, and the selected pane that the window, the
// sidebar rows and the pane switch share. Titles are looked up at every
// read, so they follow the tables the app runs with.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "PommelboxCore/RawValue.h"

namespace pommelbox {

enum class SettingsGroup : std::uint8_t { basic, tools, support };

inline constexpr std::array<SettingsGroup, 3> allSettingsGroups{SettingsGroup::basic, SettingsGroup::tools,
                                                                SettingsGroup::support};

// Declaration order is the sidebar's order within each group.
enum class SettingsPane : std::uint8_t {
  general,
  switching,
  cat,
  battery,
  devices,
  keyboard,
  windows,
  pointer,
  audio,
  finder,
  drawer,
  system,
  diagnostics,
  about,
};

inline constexpr std::array<SettingsPane, 14> allSettingsPanes{
    SettingsPane::general,     SettingsPane::switching, SettingsPane::cat,     SettingsPane::battery,
    SettingsPane::devices,     SettingsPane::keyboard,  SettingsPane::windows, SettingsPane::pointer,
    SettingsPane::audio,       SettingsPane::finder,    SettingsPane::drawer,  SettingsPane::system,
    SettingsPane::diagnostics, SettingsPane::about};

// The case name: also the pane's identity in lists.
std::string_view toRaw(SettingsPane pane);
template <>
std::optional<SettingsPane> fromRaw<SettingsPane>(std::string_view raw);

SettingsGroup group(SettingsPane pane);
// The name of the pane's symbol ("gearshape").
std::string_view symbolName(SettingsPane pane);
// "tab" and the case name with its first letter in upper case, looked up.
std::string title(SettingsPane pane);
std::string title(SettingsGroup group);
// The panes of a group, in declaration order.
std::vector<SettingsPane> panes(SettingsGroup group);

// The pane the settings window shows. Every write announces a change, also
// one of the pane already shown: choosing it again is still a choice.
class SettingsNavigation final : public platform::ObservableObject {
 public:
  explicit SettingsNavigation(SettingsPane pane) : pane_(this, pane) {}

  SettingsPane pane() const { return pane_.get(); }
  void setPane(SettingsPane pane);

 private:
  platform::Published<SettingsPane> pane_;
};

}  // namespace pommelbox
