#include "PommelboxUI/Drawer/DrawerTabsModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxUI/Drawer/DrawerFixture.h"

namespace pommelbox {
namespace {

using drawer_fixture::DrawerModels;

class DrawerTabsModelTest : public ::testing::Test {
 protected:
  DrawerTabsModelTest() { services.bindMainThread(); }
  void settle() { services.mainRunLoop().runUntil(clock.now()); }
  std::string remembered() { return models.settings->defaults()->string(NotesSettings::lastTabKey).value_or("(none)"); }

  platform::ManualClock clock{1700000000};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  testing_support::TempDir dir;
  DrawerModels models{services, dir, DrawerModels::Search::ready, [this] { return clock.now(); }};
  DrawerTabsModel& tabs = *models.tabs;
};

TEST_F(DrawerTabsModelTest, TheDrawerOpensOnTheRememberedTabWithTheSearchActiveOnlyOnFiles) {
  const struct {
    std::optional<std::string> stored;
    DrawerTab tab;
  } cases[] = {{std::nullopt, DrawerTab::memos},
               {"Files", DrawerTab::memos},
               {"files", DrawerTab::files},
               {"clipboard", DrawerTab::clipboard}};
  for (const auto& c : cases) {
    auto settings = NotesSettings::ephemeral();
    if (c.stored) {
      ASSERT_TRUE(settings->defaults()->set(NotesSettings::lastTabKey, platform::PlistValue(*c.stored)));
    }
    settings = std::make_shared<NotesSettings>(settings->defaults());
    models.search->setActive(true);
    auto model = DrawerTabsModel::create(settings, models.search);
    EXPECT_EQ(model->tab(), c.tab) << c.stored.value_or("(none)");
    EXPECT_EQ(models.search->isActive(), c.tab == DrawerTab::files);
  }
}

TEST_F(DrawerTabsModelTest, ASwitchWritesAWaitingMemoEmptiesTheFieldAndMovesTheSearch) {
  models.memos->edit("draft");
  models.search->setQuery("report");
  ASSERT_EQ(tabs.tab(), DrawerTab::memos);

  tabs.select(DrawerTab::memos);  // the tab shown: nothing at all
  EXPECT_EQ(models.search->query(), "report");
  EXPECT_EQ(remembered(), "(none)");
  EXPECT_TRUE(models.memoStore->memos().front().body.empty()) << "the save still waits";

  tabs.select(DrawerTab::files);
  EXPECT_EQ(models.memoStore->memos().front().body, "draft") << "written before the switch";
  EXPECT_EQ(models.search->query(), "");
  EXPECT_TRUE(models.search->isActive());
  EXPECT_EQ(remembered(), "files");

  models.search->setQuery("report");
  settle();
  ASSERT_FALSE(models.search->results().empty());
  tabs.select(DrawerTab::clipboard);
  EXPECT_FALSE(models.search->isActive());
  EXPECT_TRUE(models.search->results().empty());
  EXPECT_EQ(remembered(), "clipboard");
}

// The selection keys by tab, search state and text: whether the tab takes
// the key, and what it does then.
TEST_F(DrawerTabsModelTest, SelectionKeysGoToTheTabShown) {
  models.clipboard->setSelection(0);
  models.history->add("CAFÉ au lait", std::nullopt);
  models.history->add("tea", std::nullopt);
  DrawerModels off{services, dir, DrawerModels::Search::off, [this] { return clock.now(); }};

  enum class Key { down, returnKey, commandReturn };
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

}  // namespace
}  // namespace pommelbox
