/*
 * Checks how DrawerTabsModel picks the tab the drawer opens on. It also checks what switching tabs
 * does to a waiting memo edit, the shared search and the remembered tab, and which tab's list
 * takes the arrow and Return keys. The fixture builds the full set of drawer models over one
 * manual clock. Search results therefore arrive only when settle runs the main run loop up to the
 * clock's time.
 */
#include "PommelboxUI/Drawer/DrawerTabsModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxUI/Drawer/DrawerFixture.h"

namespace pommelbox {
namespace {

using drawer_fixture::DrawerModels;

class DrawerTabsModelTest : public ::testing::Test {
 protected:
  // Binds the calling thread as main so that the models' main-queue work runs under settle.
  DrawerTabsModelTest() { services.bindMainThread(); }
  // Runs the main run loop's work that is due by the manual clock's time; without it, search
  // results posted from the background never arrive.
  void settle() { services.mainRunLoop().runUntil(clock.now()); }
  // Reads the remembered tab's raw value from the fixture's tab defaults, or "(none)" when nothing
  // was written.
  std::string remembered() { return models.tabDefaults->string(DrawerTabSettings::lastTabKey).value_or("(none)"); }

  platform::ManualClock clock{1700000000};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  testing_support::TempDir dir;
  DrawerModels models{services, dir, DrawerModels::Search::ready, [this] { return clock.now(); }};
  DrawerTabsModel& tabs = *models.tabs;
};

TEST_F(DrawerTabsModelTest, TheDrawerOpensOnTheRememberedTabWithTheSearchActiveOnlyOnFiles) {
  using platform::PlistValue;
  // Tab names match exactly in lower case. A missing key, wrong case, the empty string and a
  // number all open on memos.
  const struct {
    std::optional<PlistValue> stored;
    DrawerTab tab;
  } cases[] = {{std::nullopt, DrawerTab::memos},        {PlistValue("Files"), DrawerTab::memos},
               {PlistValue("files"), DrawerTab::files}, {PlistValue("clipboard"), DrawerTab::clipboard},
               {PlistValue("memos"), DrawerTab::memos}, {PlistValue("CLIPBOARD"), DrawerTab::memos},
               {PlistValue(""), DrawerTab::memos},      {PlistValue(1), DrawerTab::memos}};
  for (const auto& c : cases) {
    const std::string stored = c.stored ? c.stored->toJSON() : "(none)";
    const auto defaults = platform::DefaultsDomain::ephemeral();
    if (c.stored) {
      ASSERT_TRUE(defaults->set(DrawerTabSettings::lastTabKey, *c.stored));
    }
    // The search is made active first, so the check below shows that create turns it off for every
    // tab except files.
    models.search->setActive(true);
    auto model = DrawerTabsModel::create(defaults, models.search, models.clipboard, models.memos);
    EXPECT_EQ(model->tab(), c.tab) << stored;
    EXPECT_EQ(models.search->isActive(), c.tab == DrawerTab::files);
    if (c.stored) {
      // The fallback leaves the stored value as it was.
      EXPECT_EQ(defaults->object(DrawerTabSettings::lastTabKey), *c.stored) << "not rewritten";
    } else {
      EXPECT_TRUE(defaults->keys().empty()) << "nothing written";
    }
  }
}

TEST_F(DrawerTabsModelTest, ASwitchWritesAWaitingMemoEmptiesTheFieldAndMovesTheSearch) {
  models.memos->edit("draft");
  models.search->setQuery("report");
  ASSERT_EQ(tabs.tab(), DrawerTab::memos);

  // Selecting the tab already shown does nothing: the query stays, no tab is remembered, and the
  // memo edit is still waiting to be saved.
  tabs.select(DrawerTab::memos);  // the tab shown: nothing at all
  EXPECT_EQ(models.search->query(), "report");
  EXPECT_EQ(remembered(), "(none)");
  EXPECT_TRUE(models.memoStore->memos().front().body.empty()) << "the save still waits";

  tabs.select(DrawerTab::files);
  // Switching flushes the waiting memo edit before leaving the tab, then empties the shared query
  // and turns the search on for files.
  EXPECT_EQ(models.memoStore->memos().front().body, "draft") << "written before the switch";
  EXPECT_EQ(models.search->query(), "");
  EXPECT_TRUE(models.search->isActive());
  EXPECT_EQ(remembered(), "files");

  models.search->setQuery("report");
  // settle lets the search post its results, so the switch below can be seen to empty them.
  settle();
  ASSERT_FALSE(models.search->results().empty());
  tabs.select(DrawerTab::clipboard);
  EXPECT_FALSE(models.search->isActive());
  EXPECT_TRUE(models.search->results().empty());
  EXPECT_EQ(remembered(), "clipboard");
  // A new model over the same tab defaults opens on the tab selected last.
  EXPECT_EQ(DrawerTabsModel::create(models.tabDefaults, models.search, models.clipboard, models.memos)->tab(),
            DrawerTab::clipboard)
      << "the next drawer opens there";
}

// The selection keys by tab, search state and text: whether the tab takes
// the key, and what it does then.
TEST_F(DrawerTabsModelTest, SelectionKeysGoToTheTabShown) {
  // The clipboard selection starts at the first row, so Return has an entry to copy.
  models.clipboard->setSelection(0);
  models.history->add("CAFÉ au lait", std::nullopt);
  models.history->add("tea", std::nullopt);
  // A second set of models with search off shares the same services and folder, for the files case
  // that must not take keys.
  DrawerModels off{services, dir, DrawerModels::Search::off, [this] { return clock.now(); }};

  enum class Key { down, returnKey, commandReturn };
  // Memos never takes the keys. Files takes them only with search on and a non-blank query, even
  // when nothing matched. Clipboard takes Return only when the filter leaves a row; "cafe" picking
  // "CAFÉ au lait" shows that the filter ignores case and the accent.
  const struct {
    const char* name;
    DrawerTabsModel* model;
    DrawerTab tab;
    const char* text;
    Key key;
    bool taken;
    const char* effect;  // the opener's call, or the pasteboard's text
  } cases[] = {
      {"memos: never", &tabs, DrawerTab::memos, "x", Key::down, false, ""},
      {"memos: Return", &tabs, DrawerTab::memos, "x", Key::returnKey, false, ""},
      {"files, blank", &tabs, DrawerTab::files, " ", Key::down, false, ""},
      {"files, blank Return", &tabs, DrawerTab::files, "", Key::returnKey, false, ""},
      {"files, search off", off.tabs.get(), DrawerTab::files, "report", Key::returnKey, false, ""},
      {"files, nothing found", &tabs, DrawerTab::files, "zzz", Key::returnKey, true, ""},
      {"files, down", &tabs, DrawerTab::files, "report", Key::down, true, ""},
      {"files, open", &tabs, DrawerTab::files, "report", Key::returnKey, true, "open"},
      {"files, reveal", &tabs, DrawerTab::files, "report", Key::commandReturn, true, "reveal"},
      {"clipboard, filtered", &tabs, DrawerTab::clipboard, "cafe", Key::returnKey, true, "CAFÉ au lait"},
      {"clipboard, no match", &tabs, DrawerTab::clipboard, "coffee", Key::returnKey, false, ""},
      {"clipboard, down", &tabs, DrawerTab::clipboard, "", Key::down, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.model->select(c.tab);
    c.model->search()->setQuery(c.text);
    settle();
    // Effects from earlier cases are cleared from both openers and the pasteboard, so each case
    // sees only its own.
    models.opener->calls.clear();
    off.opener->calls.clear();
    services.pasteboard()->clearContents();
    const bool taken =
        c.key == Key::down ? c.model->moveSelection(1) : c.model->activateSelection(c.key == Key::commandReturn);
    EXPECT_EQ(taken, c.taken);
    const std::string effect = c.effect;
    if (effect == "open" || effect == "reveal") {
      ASSERT_EQ(models.opener->calls.size(), 1u);
      EXPECT_TRUE(models.opener->calls.front().starts_with(effect + " ")) << models.opener->calls.front();
    } else if (!effect.empty()) {
      EXPECT_EQ(services.pasteboard()->stringForType(platform::Pasteboard::typeString), effect);
    } else {
      EXPECT_TRUE(models.opener->calls.empty() && off.opener->calls.empty());
    }
  }
}

TEST(DrawerTabTest, RawValuesInTabBarOrder) {
  EXPECT_EQ(allDrawerTabs(), (std::vector<DrawerTab>{DrawerTab::memos, DrawerTab::files, DrawerTab::clipboard}));
  // Every tab's raw value round-trips, and an unknown name such as "search" gives no tab.
  for (DrawerTab tab : allDrawerTabs()) EXPECT_EQ(fromRaw<DrawerTab>(toRaw(tab)), tab);
  EXPECT_EQ(toRaw(DrawerTab::clipboard), "clipboard");
  EXPECT_EQ(fromRaw<DrawerTab>("search"), std::nullopt);
}

}  // namespace
}  // namespace pommelbox
