#pragma once
// The vocabulary of the settings window: a pane, the three sidebar groups
// that hold the panes, and the selected pane that the window, the sidebar
// rows and the pane switch share.
//
// A pane is named by the module that registers it (PaneRegistration.h),
// with every fact the sidebar shows of it: its id, its title's key, its
// symbol, its group and its rank within the group. The panes the window
// and the app's shell open by name are named here; every other one beside
// its module:
//
//   static constexpr SettingsPane backupPane{
//       .id = "backup", .title = L10n::Key::tabBackup, .symbol = "externaldrive",
//       .group = SettingsGroup::tools, .rank = 45};
//
// Titles are looked up at every read, so they follow the tables the app
// runs with.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "PommelboxUI/L10n/L10nKey.h"

namespace pommelbox {

enum class SettingsGroup : std::uint8_t { basic, tools, support };

inline constexpr std::array<SettingsGroup, 3> allSettingsGroups{SettingsGroup::basic, SettingsGroup::tools,
                                                                SettingsGroup::support};

struct SettingsPane {
  // Its raw value and identity in lists: "switching". Text that lives as
  // long as the program (a literal).
  std::string_view id;
  L10n::Key title{};
  // The name of its symbol: "gearshape".
  std::string_view symbol;
  SettingsGroup group = SettingsGroup::basic;
  // Its place within its group's sidebar: lower first.
  int rank = 0;

  // The panes the settings window opens on, and the one the app's shell
  // opens for a diagnostics report.
  static const SettingsPane switching;
  static const SettingsPane diagnostics;

  // The same pane: the same id.
  friend constexpr bool operator==(const SettingsPane& a, const SettingsPane& b) { return a.id == b.id; }
};

inline constexpr SettingsPane SettingsPane::switching{.id = "switching",
                                                      .title = L10n::Key::tabSwitching,
                                                      .symbol = "arrow.left.arrow.right",
                                                      .group = SettingsGroup::basic,
                                                      .rank = 20};
inline constexpr SettingsPane SettingsPane::diagnostics{.id = "diagnostics",
                                                        .title = L10n::Key::tabDiagnostics,
                                                        .symbol = "stethoscope",
                                                        .group = SettingsGroup::support,
                                                        .rank = 10};

// The id: also the pane's identity in lists.
std::string_view toRaw(const SettingsPane& pane);

// Its title's text, looked up.
std::string title(const SettingsPane& pane);
// "groupBasic", "groupTools" or "groupSupport", looked up.
std::string title(SettingsGroup group);
// `panes` in the sidebar's order: group by group, by rank within one, and
// in their order where ranks tie.
std::vector<SettingsPane> sidebarOrder(std::vector<SettingsPane> panes);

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
