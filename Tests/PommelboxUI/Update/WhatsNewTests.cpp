/*
 * Tests the "what's new" flow. A planner picks which versions' notes to show from the running
 * version, the last seen one and the first-run flag. A controller pairs that plan with a last-seen
 * string in defaults and a notes source, and turns the notes into trimmed lines. Bundled notes are
 * read from the localisation tables. The view switches to scrolling past a line threshold. A
 * window controller opens one window per non-empty show. A final test renders English and Korean
 * screenshots of the view.
 */
#include "PommelboxUI/Update/WhatsNew.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Update/WhatsNewWindow.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using platform::PlistValue;

// Key code the window test presses as Return.
constexpr std::uint16_t returnKey = 36;

// Keeps each planner expectation on one line.
std::vector<std::string> plan(const char* current, std::optional<std::string> lastSeen, bool firstRun,
                              std::vector<std::string> available) {
  return WhatsNewPlanner::versionsToShow(current, lastSeen, firstRun, available);
}

TEST(WhatsNewPlanner, PicksTheVersionsAfterTheLastSeenUpToTheRunningOneNewestFirst) {
  using V = std::vector<std::string>;
  const V all{"1.1", "1.2", "1.3", "1.4", "1.5"};
  // Versions after 1.0 up to the running 1.4 are 1.1 through 1.4, but only the newest three come
  // back. 1.5 is above the running version and is left out.
  EXPECT_EQ(plan("1.4", "1.0", false, all), (V{"1.4", "1.3", "1.2"}));
  // On a first run nothing is shown, whatever was seen before.
  EXPECT_EQ(plan("1.4", "1.0", true, all), V{});
  EXPECT_EQ(plan("1.4", std::nullopt, true, all), V{});
  // The last seen version is already the running one, so nothing is new.
  EXPECT_EQ(plan("1.4", "1.4", false, all), V{});
  EXPECT_EQ(plan("1.3", "1.4", false, all), V{});  // went back to an older version
  // The lower bound is exclusive: with 1.2 seen, only 1.3 and 1.4 are left.
  EXPECT_EQ(plan("1.4", "1.2", false, all), (V{"1.4", "1.3"}));
  // Nothing seen before: only the running version's own notes, by its exact text.
  EXPECT_EQ(plan("1.4", std::nullopt, false, {"1.2", "1.4"}), V{"1.4"});
  // "1.4.0" is not the exact text "1.4", so nothing matches when nothing was seen.
  EXPECT_EQ(plan("1.4", std::nullopt, false, {"1.2", "1.4.0"}), V{});
  EXPECT_EQ(plan("1.4", std::nullopt, false, {"1.2"}), V{});
  // By number, not by text.
  EXPECT_EQ(plan("1.10", "1.9", false, {"1.9", "1.10"}), V{"1.10"});
  // Compared by number, 1.10 is above 1.9 and 1.8 is the seen one, so it is left out.
  EXPECT_EQ(plan("1.10", "1.8", false, {"1.10", "1.9", "1.8"}), (V{"1.10", "1.9"}));
  // Versions that compare equal keep the order they came in.
  EXPECT_EQ(plan("1.3", "1.1", false, {"1.2.0", "1.2", "1.3"}), (V{"1.3", "1.2.0", "1.2"}));
  EXPECT_EQ(plan("1.4", "1.0", false, {}), V{});
}

// Each controller shares one defaults domain. The notes lambda reads the member when called, so
// notes set inside a test are seen.
class WhatsNewControllerTest : public ::testing::Test {
 protected:
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("whatsnew.test");
  WhatsNewController::Notes notes;
  WhatsNewController controller(const char* version) {
    return WhatsNewController(version, defaults, [this] { return notes; });
  }
};

TEST_F(WhatsNewControllerTest, NotesBecomeTrimmedLinesAndBlankOnesGo) {
  // Spaces, tabs, no-break spaces and ideographic spaces are trimmed from both ends of each line.
  // A line made only of them is dropped.
  notes["1.4"] = "  First note\n\n\tTab-indented note\t\n \u00A0\u3000 \nLast note with trailing space \u3000";
  notes["1.3"] = "\n \t\n\u00A0\u00A0\n\u3000\n";  // nothing but blanks
  notes["1.2"] = "Only note";
  ASSERT_TRUE(defaults->set(WhatsNewController::lastSeenKey, "1.1"));
  const auto entries = controller("1.4").entriesToShow(true);
  ASSERT_EQ(entries.size(), 2u);  // 1.3 gives no entry; 1.2 still fits the three
  EXPECT_EQ(entries[0], (WhatsNewEntry{"1.4", {"First note", "Tab-indented note", "Last note with trailing space"}}));
  EXPECT_EQ(entries[1], (WhatsNewEntry{"1.2", {"Only note"}}));
  // currentEntry gives only the running version's entry. It is empty for blank notes (1.3) and for
  // a version with no notes (1.5).
  EXPECT_EQ(controller("1.4").currentEntry(), entries[0]);
  EXPECT_EQ(controller("1.3").currentEntry(), std::nullopt);
  EXPECT_EQ(controller("1.5").currentEntry(), std::nullopt);
}

TEST_F(WhatsNewControllerTest, TheLastSeenVersionDecidesAndOnlyATextCounts) {
  notes = {{"1.0", "one"}, {"1.1", "eleven"}, {"1.2", "twelve"}};
  const auto versions = [this](bool onboardingCompleted) {
    std::vector<std::string> out;
    for (const auto& e : controller("1.2").entriesToShow(onboardingCompleted)) out.push_back(e.version);
    return out;
  };
  // The argument is whether onboarding is done. With it done and nothing stored, only the running
  // version's notes show. With it not done, the run counts as a first run and nothing shows.
  EXPECT_EQ(versions(true), std::vector<std::string>{"1.2"});  // nothing stored: the running version's
  EXPECT_TRUE(versions(false).empty());                        // first run
  ASSERT_TRUE(defaults->set(WhatsNewController::lastSeenKey, "1.0"));
  EXPECT_EQ(versions(true), (std::vector<std::string>{"1.2", "1.1"}));
  // A number or anything but text is nothing seen.
  for (const PlistValue& stored : {PlistValue(1.0), PlistValue(1), PlistValue(true), PlistValue(PlistValue::Array{})}) {
    ASSERT_TRUE(defaults->set(WhatsNewController::lastSeenKey, stored));
    EXPECT_EQ(versions(true), std::vector<std::string>{"1.2"}) << stored.toJSON();
  }
  // markSeen stores the running version's text, which leaves nothing newer to show.
  controller("1.2").markSeen();
  EXPECT_EQ(defaults->string(WhatsNewController::lastSeenKey), "1.2");
  EXPECT_TRUE(versions(true).empty());
}

// Notes come from "relnotes.<version>" keys only, so "relnotesX" and "appName" are ignored. The
// current language wins for 1.1, and 1.0 falls back to English.
TEST(WhatsNewNotes, ComeFromTheTablesWithTheCurrentLanguageWinning) {
  L10nFixture tables;
  tables.write(L10nLanguage::en, R"("relnotes.1.0" = "English one";
"relnotes.1.1" = "English eleven";
"relnotesX" = "not notes";
"appName" = "Pommelbox";)");
  tables.write(L10nLanguage::ko, R"("relnotes.1.1" = "한국어 열하나";)");
  {
    L10n::Override korean(L10nLanguage::ko, tables.files());
    EXPECT_EQ(WhatsNewController::bundledNotes(),
              (WhatsNewController::Notes{{"1.0", "English one"}, {"1.1", "한국어 열하나"}}));
  }
  {
    L10n::Override english(L10nLanguage::en, tables.files());
    EXPECT_EQ(WhatsNewController::bundledNotes(),
              (WhatsNewController::Notes{{"1.0", "English one"}, {"1.1", "English eleven"}}));
  }
  // The shipped tables hold the first release's notes.
  L10n::Override shipped(L10nLanguage::ko);
  // With no files given, the shipped tables are used.
  EXPECT_TRUE(WhatsNewController::bundledNotes().contains("1.0.0"));
}

TEST(WhatsNewEphemeral, NeverHasEntries) {
  // The ephemeral controller runs as "0.0.0" with no notes, so it has no entries with or without
  // onboarding.
  const auto controller = WhatsNewController::ephemeral();
  EXPECT_EQ(controller->currentVersion(), "0.0.0");
  EXPECT_TRUE(controller->entriesToShow(true).empty());
  EXPECT_TRUE(controller->entriesToShow(false).empty());
  EXPECT_EQ(controller->currentEntry(), std::nullopt);
}

// Builds an entry with the given number of numbered note lines.
WhatsNewEntry entryOf(const std::string& version, int lines) {
  WhatsNewEntry e{version, {}};
  for (int i = 1; i <= lines; ++i) e.lines.push_back("Note " + std::to_string(i) + " of version " + version);
  return e;
}

TEST(WhatsNewView, ScrollsFromThirteenWeightedLines) {
  L10n::Override english(L10nLanguage::en);
  // Four plus four note lines stay below the scroll threshold, and five plus four reach it. Each
  // note line gets one bullet, so the bullet count is 8 or 9.
  for (const auto& [entries, scrolls] : {std::pair{std::vector{entryOf("1.4", 4), entryOf("1.3", 4)}, false},
                                         std::pair{std::vector{entryOf("1.4", 5), entryOf("1.3", 4)}, true}}) {
    const WhatsNewView view{entries, [] {}};
    EXPECT_EQ(view.needsScroll(), scrolls);
    ViewHost host({800, 900}, [&view] { return view.body(); });
    const auto scroll = host.find(By::role(Role::scrollView));
    EXPECT_EQ(scroll.has_value(), scrolls);
    if (scroll) {
      // When scrolling, the list has the fixed scroll height, and either way the view keeps its
      // fixed width.
      EXPECT_EQ(scroll->frame.height, WhatsNewView::scrollHeight);
    }
    EXPECT_EQ(host.idealSize().width, WhatsNewView::width);
    const auto texts = host.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "•"), scrolls ? 9 : 8);
  }
}

class WhatsNewWindowTest : public ::testing::Test {
 protected:
  L10n::Override english{L10nLanguage::en};
  // The window server runs on a manual-clock run loop with its own screens, and control gives the
  // tests access to its windows.
  platform::ManualClock clock{1000};
  platform::RunLoop loop{clock};
  const std::shared_ptr<platform::NotificationCenter> notifications = std::make_shared<platform::NotificationCenter>();
  std::shared_ptr<platform::WindowServer> windows =
      std::make_shared<platform::WindowServer>(loop, notifications, std::make_shared<platform::Screens>());
  platform::WindowServer::Control& control = platform::controlOf(*windows);
  std::shared_ptr<WhatsNewWindowController> controller = WhatsNewWindowController::create(windows);
};

TEST_F(WhatsNewWindowTest, EachShowOpensAFreshWindowAndClosesTheLastOne) {
  // An empty list opens no window and does not activate the app.
  controller->show({});
  EXPECT_EQ(controller->window(), nullptr);
  EXPECT_FALSE(windows->isActive());

  controller->show({entryOf("1.4", 2)});
  const auto first = controller->window();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->title(), "What's New");
  EXPECT_EQ(first->style(), platform::Window::titled | platform::Window::closable);
  EXPECT_TRUE(first->isKeyWindow());
  EXPECT_TRUE(windows->isActive());
  // The window is not released on close, so the controller can keep holding it after it closes.
  EXPECT_FALSE(first->isReleasedWhenClosed());
  EXPECT_EQ(first->contentRect().width, WhatsNewView::width);
  // Centred on the screen's visible frame.
  EXPECT_DOUBLE_EQ(first->frame().x + first->frame().width / 2, 720);

  // A second show opens a new window and hides the first, so only one stays visible.
  controller->show({entryOf("1.5", 1)});
  EXPECT_NE(controller->window(), first);
  EXPECT_FALSE(first->isVisible());
  ASSERT_EQ(control.visibleWindows().size(), 1u);
  EXPECT_EQ(control.visibleWindows().front(), controller->window());

  // An empty list leaves the open window alone.
  controller->show({});
  EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(WhatsNewWindowTest, ReturnAndTheCloseButtonCloseTheWindowAndNothingElse) {
  controller->show({entryOf("1.4", 2)});
  auto window = controller->window();
  // Return is handled by the content and closes the window.
  EXPECT_TRUE(control.content(*window).pressKey(returnKey));
  EXPECT_FALSE(window->isVisible());
  // Kept, closed, until the next show.
  EXPECT_EQ(controller->window(), window);

  controller->show({entryOf("1.4", 2)});
  window = controller->window();
  // The Continue button and the title-bar close box close the window the same way as Return.
  EXPECT_TRUE(control.content(*window).tap(By::text("Continue")));
  EXPECT_FALSE(window->isVisible());
  controller->show({entryOf("1.4", 2)});
  EXPECT_TRUE(control.clickCloseBox(*controller->window()));
  EXPECT_TRUE(control.visibleWindows().empty());
}

TEST(WhatsNewShots, WithAndWithoutScrolling) {
  // For each language, renders a short list, a scrolling list and the shipped 1.0.0 notes. The
  // test fails if a glyph cannot be drawn.
  for (const L10nLanguage language : {L10nLanguage::en, L10nLanguage::ko}) {
    L10n::Override texts(language);
    const auto current = WhatsNewController::bundledNotes();
    ASSERT_TRUE(current.contains("1.0.0"));
    const std::string suffix = language == L10nLanguage::ko ? "-ko" : "";
    // A controller at "1.0.0" over the bundled notes supplies the shipped entry.
    const auto shipped = WhatsNewController("1.0.0", platform::DefaultsDomain::ephemeral(), [current] {
                           return current;
                         }).currentEntry();
    ASSERT_TRUE(shipped);
    const struct {
      std::string name;
      WhatsNewView view;
      Size size;
    } shots[] = {
        {"whatsnew-short", {{entryOf("1.4", 3)}, [] {}}, {460, 260}},
        {"whatsnew-scrolling", {{entryOf("1.4", 6), entryOf("1.3", 4), entryOf("1.2", 3)}, [] {}}, {460, 480}},
        {"whatsnew-1.0.0", {{*shipped}, [] {}}, {460, 300}},
    };
    for (const auto& shot : shots) {
      // The builder copies the view so it does not depend on the loop variable.
      ViewHost host(shot.size, [view = shot.view] { return view.body(); });
      EXPECT_EQ(host.render(1).unknownGlyphs, 0) << shot.name;
      pane_shots::write(host, "WhatsNew", shot.name + suffix);
    }
  }
}

}  // namespace
}  // namespace pommelbox
