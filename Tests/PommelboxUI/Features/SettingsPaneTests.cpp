#include "PommelboxUI/Features/SettingsPane.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Platform/Views/Symbols.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "Support/SymbolInk.h"

namespace pommelbox {
namespace {

TEST(SettingsPane, FourteenPanesInThreeGroupsInTheSidebarsOrder) {
  std::set<SettingsPane> seen(allSettingsPanes.begin(), allSettingsPanes.end());
  EXPECT_EQ(seen.size(), 14u);
  std::vector<SettingsPane> joined;
  for (const SettingsGroup g : allSettingsGroups) {
    const auto list = panes(g);
    joined.insert(joined.end(), list.begin(), list.end());
  }
  EXPECT_EQ(joined, std::vector<SettingsPane>(allSettingsPanes.begin(), allSettingsPanes.end()));
  EXPECT_EQ(panes(SettingsGroup::basic), (std::vector{SettingsPane::general, SettingsPane::switching, SettingsPane::cat,
                                                      SettingsPane::battery, SettingsPane::devices}));
  EXPECT_EQ(panes(SettingsGroup::support), (std::vector{SettingsPane::diagnostics, SettingsPane::about}));
  EXPECT_EQ(panes(SettingsGroup::tools).size(), 7u);
  EXPECT_EQ(panes(SettingsGroup::tools).back(), SettingsPane::system);
}

TEST(SettingsPane, RawValuesAreTheCaseNamesExactly) {
  for (const SettingsPane pane : allSettingsPanes) EXPECT_EQ(fromRaw<SettingsPane>(toRaw(pane)), pane) << toRaw(pane);
  EXPECT_EQ(toRaw(SettingsPane::diagnostics), "diagnostics");
  EXPECT_EQ(fromRaw<SettingsPane>("drawer"), SettingsPane::drawer);
  for (const char* other : {"Drawer", " drawer", "drawer ", "", "tabDrawer"})
    EXPECT_EQ(fromRaw<SettingsPane>(other), std::nullopt) << other;
}

TEST(SettingsPane, EverySymbolHasADrawing) {
  for (const SettingsPane pane : allSettingsPanes)
    EXPECT_TRUE(platform::views::symbols::isMapped(symbolName(pane))) << symbolName(pane);
  EXPECT_EQ(symbolName(SettingsPane::general), "gearshape");
  EXPECT_EQ(symbolName(SettingsPane::diagnostics), "stethoscope");
}

// Down the sidebar every row's symbol fills its place as the others do and
// carries about as much ink: none a small or faint glyph among pictures.
TEST(SettingsPane, SidebarSymbolsMatchEachOtherInSizeAndWeight) {
  using namespace platform::views;
  std::vector<std::pair<std::string, testing_support::SymbolInk>> measured;
  for (const SettingsPane pane : allSettingsPanes) {
    ViewHost host({220, 40}, [pane] { return SidebarRow(pane, false, [] {}); });
    const auto symbol = host.find(By::role(Role::image));
    ASSERT_TRUE(symbol) << toRaw(pane);
    measured.emplace_back(symbolName(pane), testing_support::symbolInk(host.render(4, false), symbol->frame));
  }
  EXPECT_EQ(testing_support::unlikeTheirNeighbours(measured), std::vector<std::string>{});
}

TEST(SettingsPane, TitlesFallBackToEnglishThenToTheKey) {
  L10nFixture tables;
  tables.write(L10nLanguage::en, R"("tabCat" = "Cat"; "tabAbout" = "About"; "groupSupport" = "Support";)");
  tables.write(L10nLanguage::ko, R"("tabAbout" = "정보";)");
  L10n::Override korean(L10nLanguage::ko, tables.files());
  EXPECT_EQ(title(SettingsPane::about), "정보");
  EXPECT_EQ(title(SettingsPane::cat), "Cat");
  EXPECT_EQ(title(SettingsPane::battery), "tabBattery");
  EXPECT_EQ(title(SettingsGroup::support), "Support");
  EXPECT_EQ(title(SettingsGroup::tools), "groupTools");
}

TEST(SettingsNavigation, EveryWriteAnnouncesAlsoOfTheSamePane) {
  SettingsNavigation navigation(SettingsPane::switching);
  int announcements = 0;
  auto token = navigation.objectWillChange().subscribe([&announcements] { ++announcements; }, nullptr);
  navigation.setPane(SettingsPane::diagnostics);
  EXPECT_EQ(navigation.pane(), SettingsPane::diagnostics);
  EXPECT_EQ(announcements, 1);
  navigation.setPane(SettingsPane::diagnostics);
  EXPECT_EQ(announcements, 2);
}

}  // namespace
}  // namespace pommelbox
