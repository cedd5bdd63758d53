/*
 * Tests the settings-pane registry the app's modules fill in. They cover the sidebar's order and
 * grouping, that every symbol has a drawing and matches the others in size and weight, lookup of a
 * pane by its exact id text, the ordering rule itself, refusal of duplicate ids, title fallback
 * across languages, and change announcements from navigation. The RegisteredPanes fixture adds the
 * features to a FeatureMachine and then builds a PaneTable from them. The tests read that table
 * through panesIn, paneFromRaw and registrationOf.
 */
#include "PommelboxUI/Features/SettingsPane.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/Symbols.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/Battery/BatteryFeature.h"
#include "PommelboxUI/Cat/CatFeature.h"
#include "PommelboxUI/Features/FeatureMachine.h"
#include "PommelboxUI/Features/PaneRegistration.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "Support/SymbolInk.h"
#include "Support/Thrown.h"

namespace pommelbox::settings_pane_tests {
namespace {

using L10n::Key;

// The panes the app's modules register, as its settings window lists them.
class RegisteredPanes : public ::testing::Test {
 protected:
  // The features are added first so that both panePartsOf and panesOf see the full list when the
  // table is built.
  RegisteredPanes() {
    addFeatures(machine.services);
    panes = panesOf(machine.services.features(), panePartsOf(machine.services.features()));
  }

  testing_support::FeatureMachine machine;
  PaneTable panes;
};

// The sidebar, top to bottom: each pane's id, title, symbol and group.
TEST_F(RegisteredPanes, TheSidebarListsEveryPaneOnceInItsGroupAndPlace) {
  // A comparable projection of a pane. The defaulted == compares all four fields, so a failing row
  // shows which pane differs.
  struct Row {
    std::string id;
    Key title;
    std::string symbol;
    SettingsGroup group;
    bool operator==(const Row&) const = default;
  };
  using G = SettingsGroup;
  // Fourteen rows in sidebar order: five basic, seven tools, two support, each group kept
  // together.
  const std::vector<Row> expected = {
      {"general", Key::tabGeneral, "gearshape", G::basic},
      {"switching", Key::tabSwitching, "arrow.left.arrow.right", G::basic},
      {"cat", Key::tabCat, "pawprint.fill", G::basic},
      {"battery", Key::tabBattery, "battery.25", G::basic},
      {"devices", Key::tabDevices, "cable.connector", G::basic},
      {"keyboard", Key::tabKeyboard, "keyboard", G::tools},
      {"windows", Key::tabWindows, "rectangle.split.2x1", G::tools},
      {"pointer", Key::tabPointer, "computermouse", G::tools},
      {"audio", Key::tabAudio, "speaker.wave.2", G::tools},
      {"finder", Key::tabFinder, "folder", G::tools},
      {"drawer", Key::tabDrawer, "tray.full", G::tools},
      {"system", Key::tabSystem, "cup.and.saucer", G::tools},
      {"diagnostics", Key::tabDiagnostics, "stethoscope", G::support},
      {"about", Key::tabAbout, "info.circle", G::support},
  };
  std::vector<Row> listed;
  // Rows are collected in the order panesIn returns them, which is the order the sidebar shows.
  for (const SettingsPane& pane : panesIn(panes))
    listed.push_back({std::string(toRaw(pane)), pane.title, std::string(pane.symbol), pane.group});
  // The size is asserted first so the indexed comparison below cannot read past the end of either
  // vector.
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(listed[i], expected[i]) << "row " << i;

  // Group by group, the same panes.
  std::vector<SettingsPane> joined;
  // Joining each group's panes in allSettingsGroups order must give back the full list. That shows
  // the group filter keeps the sidebar order and that the groups sit one after another.
  for (const SettingsGroup group : allSettingsGroups) {
    const auto inGroup = panesIn(panes, group);
    joined.insert(joined.end(), inGroup.begin(), inGroup.end());
  }
  EXPECT_EQ(joined, panesIn(panes));
}

TEST_F(RegisteredPanes, EverySymbolHasADrawing) {
  // The streamed symbol name tells which pane's symbol has no drawing.
  for (const SettingsPane& pane : panesIn(panes))
    EXPECT_TRUE(platform::views::symbols::isMapped(pane.symbol)) << pane.symbol;
}

// A text names the registered pane whose id it is, exactly.
TEST_F(RegisteredPanes, ATextNamesThePaneWhoseIdItIsExactly) {
  // Every registered pane must round-trip through its own id text.
  for (const SettingsPane& pane : panesIn(panes)) EXPECT_EQ(paneFromRaw(panes, toRaw(pane)), pane) << toRaw(pane);
  const std::optional<SettingsPane> drawer = paneFromRaw(panes, "drawer");
  ASSERT_TRUE(drawer);
  EXPECT_EQ(drawer->title, Key::tabDrawer);
  // A different case, leading or trailing spaces, an empty text, the title key's name and a plural
  // all find nothing. The match is exact, with no trimming, case folding or prefix matching.
  for (const char* other : {"Drawer", " drawer", "drawer ", "", "tabDrawer", "drawers"})
    EXPECT_EQ(paneFromRaw(panes, other), std::nullopt) << '"' << other << '"';
  // Only what is registered: a table without the drawer's module has none.
  PaneTable without;
  // Copies every registration except the drawer's into a fresh table.
  for (const PaneRegistration& registration : panes)
    if (registration.pane.id != "drawer") without.add(registration);
  EXPECT_EQ(paneFromRaw(without, "drawer"), std::nullopt);
  // The other panes still resolve in the reduced table.
  EXPECT_EQ(paneFromRaw(without, "switching"), SettingsPane::switching);
}
// Down the sidebar every row's symbol fills its place as the others do and
// carries about as much ink: none a small or faint glyph among pictures.
TEST_F(RegisteredPanes, SidebarSymbolsMatchEachOtherInSizeAndWeight) {
  using namespace platform::views;
  // Each sidebar symbol's name paired with the ink it leaves, in sidebar order.
  std::vector<std::pair<std::string, testing_support::SymbolInk>> measured;
  for (const SettingsPane& pane : panesIn(panes)) {
    // Each pane gets an unselected row with a no-op action in a 220 by 40 host. The pane is
    // captured by value because the host calls the builder itself.
    ViewHost host({220, 40}, [pane] { return SidebarRow(pane, false, [] {}); });
    // The row's image is its symbol. Its frame bounds the area measured below.
    const auto symbol = host.find(By::role(Role::image));
    ASSERT_TRUE(symbol) << toRaw(pane);
    // Measures the ink of the rendered host only within the symbol's frame.
    measured.emplace_back(pane.symbol, testing_support::symbolInk(host.render(4, false), symbol->frame));
  }
  // Comparing with an empty vector makes a failure list the symbols that stand out from their
  // neighbours.
  EXPECT_EQ(testing_support::unlikeTheirNeighbours(measured), std::vector<std::string>{});
}

// The order comes from the panes' facts alone: group, then rank, then the
// order given; a pane without a maker is not listed.
TEST(SettingsPane, TheSidebarOrdersByGroupThenRankThenRegistration) {
  using G = SettingsGroup;
  // Worked order: basic holds early (rank 5), late (90) and tie (90); late comes before tie
  // because it is given first. Then tools holds tool and support holds help, giving early, late,
  // tie, tool, help.
  const SettingsPane late{.id = "late", .group = G::basic, .rank = 90};
  const SettingsPane early{.id = "early", .group = G::basic, .rank = 5};
  const SettingsPane tool{.id = "tool", .group = G::tools, .rank = 1};
  const SettingsPane help{.id = "help", .group = G::support, .rank = 0};
  const SettingsPane tie{.id = "tie", .group = G::basic, .rank = 90};
  const auto ids = [](const std::vector<SettingsPane>& list) {
    std::vector<std::string> result;
    for (const SettingsPane& pane : list) result.emplace_back(toRaw(pane));
    return result;
  };
  EXPECT_EQ(ids(sidebarOrder({help, late, tool, early, tie})),
            (std::vector<std::string>{"early", "late", "tie", "tool", "help"}));
  // Equal ranks keep the order given, so the sort is stable.
  EXPECT_EQ(ids(sidebarOrder({tie, late})), (std::vector<std::string>{"tie", "late"}));

  const auto make = [](const SettingsServices&) { return platform::views::EmptyView(); };
  // late's maker is null, so panesIn drops it. The remaining two come out as tool before help by
  // group, not in the table's order.
  const PaneTable table = {{help, make}, {late, nullptr}, {tool, make}};
  EXPECT_EQ(ids(panesIn(table)), (std::vector<std::string>{"tool", "help"}));
  // registrationOf points into the table itself, here at its first entry.
  EXPECT_EQ(registrationOf(table, help), &*table.begin());
  EXPECT_EQ(registrationOf(table, late), nullptr) << "no maker";
}

// A pane is one registration: a second of its id, whatever else it says of
// the pane and however the table is made, is refused by name and leaves
// the table as it was.
TEST(PaneTable, APaneRegisteredTwiceIsRefusedNamingIt) {
  const auto make = [](const SettingsServices&) { return platform::views::EmptyView(); };
  // again shares only the id with help. Its title, group, rank and null maker all differ, which
  // shows the id alone makes it a duplicate.
  const PaneRegistration help{SettingsPane{.id = "help", .group = SettingsGroup::support}, make};
  const PaneRegistration again{SettingsPane{.id = "help", .title = Key::tabAbout, .rank = 3}, nullptr};
  const PaneRegistration tool{SettingsPane{.id = "tool", .group = SettingsGroup::tools}, make};
  // Three routes for a second registration: a single add, adding a whole table, and the
  // initializer list of a new table.
  const struct {
    const char* how;
    std::function<void(PaneTable&)> registerAgain;
  } cases[] = {
      {"one more", [&](PaneTable& table) { table.add(again); }},
      {"in a table added",
       [&](PaneTable& table) {
         // The added table also holds tool, yet tool must not appear afterwards. Adding a table is
         // refused as a whole.
         table.add(PaneTable{tool, again});
       }},
      {"in the list a table is made of",
       [&](PaneTable&) {
         (void)PaneTable{help, tool, again};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case starts from a fresh table holding only help.
    PaneTable table{help};
    // The refusal's text must name the duplicate id.
    EXPECT_EQ(testing_support::failure([&] { c.registerAgain(table); }), "the settings pane help is registered twice");
    EXPECT_EQ(panesIn(table), std::vector<SettingsPane>{help.pane});
    // The group is still support, so the first registration survives and again's defaults did not
    // replace it.
    EXPECT_EQ(registrationOf(table, help.pane)->pane.group, SettingsGroup::support);
  }
}

// Korean has only tabAbout, English has tabCat and groupSupport, and tabBattery and groupTools are
// in neither. Each title takes the first source that has it: Korean, then English, then the key's
// own name.
TEST(SettingsPane, TitlesFallBackToEnglishThenToTheKey) {
  L10nFixture tables;
  tables.write(L10nLanguage::en, R"("tabCat" = "Cat"; "tabAbout" = "About"; "groupSupport" = "Support";)");
  tables.write(L10nLanguage::ko, R"("tabAbout" = "정보";)");
  // Switches to Korean, reading the tables written above.
  L10n::Override korean(L10nLanguage::ko, tables.files());
  EXPECT_EQ(title(AppWindowsFeature::aboutPane), "정보");
  EXPECT_EQ(title(CatFeature::catPane), "Cat");
  EXPECT_EQ(title(BatteryFeature::batteryPane), "tabBattery");
  EXPECT_EQ(title(SettingsGroup::support), "Support");
  EXPECT_EQ(title(SettingsGroup::tools), "groupTools");
}

TEST(SettingsNavigation, EveryWriteAnnouncesAlsoOfTheSamePane) {
  // Navigation starts at the switching pane.
  SettingsNavigation navigation(SettingsPane::switching);
  int announcements = 0;
  // The token is held so the subscription stays live for the whole test.
  auto token = navigation.objectWillChange().subscribe([&announcements] { ++announcements; }, nullptr);
  navigation.setPane(SettingsPane::diagnostics);
  EXPECT_EQ(navigation.pane(), SettingsPane::diagnostics);
  EXPECT_EQ(announcements, 1);
  // Writing the pane it already shows still announces, raising the count to 2.
  navigation.setPane(SettingsPane::diagnostics);
  EXPECT_EQ(announcements, 2);
}

}  // namespace
}  // namespace pommelbox::settings_pane_tests
