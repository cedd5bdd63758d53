/*
 * Drives StatusItemController over a simulated status bar. The controller puts one item in the
 * bar, keeps the button's image, tooltip and accessibility label in step with the app's models,
 * builds the menu anew at each opening, and sends each chosen row's MenuAction to the parts of the
 * status menu. The fixture makes the controller from the modules' status menu, or from a menu that
 * a test assigns first, and holds it until the test drops it. The makeItem tests turn single
 * MenuRows into menu items and check their custom views for insets, widths and accessibility. The
 * last test renders those views to PNG files.
 */
#include "PommelboxUI/StatusMenu/StatusItemController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"

#include "Platform/AppKit/StatusBar.h"
#include "Platform/AppKit/StatusBarControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusPillRenderer.h"
#include "Support/FactoryOnly.h"
#include "Support/ViewGallery.h"

namespace pommelbox::models_test {
namespace {

// make() is the only way to one.
static_assert(!testing_support::BuildableWithoutItsFactory<StatusItemController, StatusItemController::Dependencies>);

using platform::MenuTextRow;
using platform::StatusMenuItem;
using platform::views::By;
// NOLINTNEXTLINE(misc-unused-using-decls): the symbol literals below use it, unseen by clang-tidy 14
using platform::views::operator""_symbol;
using Row = MenuRow;

// The status item over the status menu that the app's modules make
// (AppModelsFixture.h), or over a menu of the test's own, in a menu bar of
// its own on the machine (the modules' item is in the machine's).
class StatusItemTest : public AppModelsTest {
 protected:
  // started() runs only when no test has set statusMenu, so a test can install a menu of its own
  // first. With the default empty rows function, the opened menu has as many rows as
  // MenuBuilder::items gives for the menu state.
  std::shared_ptr<StatusItemController> makeController(std::function<std::vector<MenuRow>()> rows = {}) {
    if (!statusMenu) started();
    controller = StatusItemController::create(
        {statusMenu, menuBar, &machine.mainRunLoop(), &machine.mainQueue(), std::move(rows)});
    return controller;
  }
  platform::StatusBar::Control& bar() { return controlOf(*menuBar); }
  // Valid only after makeController, because it goes through controller.
  platform::StatusItem& item() { return *controller->statusItem(); }
  bool open() { return bar().openMenu(item()); }
  bool isOpen() { return bar().isMenuOpen(item()); }
  void runFor(double seconds) { simulated.runFor(seconds); }
  // The index of the first item of the open menu with that text row.
  std::size_t indexOf(const std::string& title) {
    const auto rows = bar().textRows(item());
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].title == title) return i;
    // When the row is missing, the failure is recorded and 0 is returned, so the caller goes on
    // and acts on the first row instead of crashing.
    ADD_FAILURE() << "no row " << title;
    return 0;
  }

  std::shared_ptr<platform::StatusBar> menuBar = std::make_shared<platform::StatusBar>(machine.mainRunLoop());
  // Held by the fixture so the item outlives makeController's return. The first test resets it and
  // then finds the bar empty.
  std::shared_ptr<StatusItemController> controller;
  // What the menus of the tests' own are asked.
  Calls calls;
};

TEST_F(StatusItemTest, PutsOneItemIntoTheBarAndShowsTheModel) {
  started();
  makeController();
  ASSERT_EQ(bar().items().size(), 1u);
  const platform::StatusBarButton& button = item().button();
  EXPECT_EQ(button.title(), "");
  EXPECT_EQ(button.toolTip(), "ABC");
  EXPECT_EQ(button.accessibilityLabel(), "ABC");
  ASSERT_TRUE(button.image());
  EXPECT_EQ(button.image()->size.width, 22) << "the pill of the source's label";

  // A change of a part's model reaches the button on the main queue.
  shell->setShowSourceLabel(false);
  EXPECT_EQ(button.image()->size.width, 22) << "not before the queue runs";
  // settle() runs the main queue. Only then does the button swap the pill for a template symbol
  // image described by the app's name.
  simulated.settle();
  ASSERT_TRUE(button.image());
  EXPECT_TRUE(button.image()->isTemplate);
  EXPECT_EQ(button.image()->accessibilityDescription, "Pommelbox");

  controller.reset();
  EXPECT_TRUE(bar().items().empty());
}

TEST_F(StatusItemTest, RefreshesEveryThirtySecondsInTheDefaultMode) {
  makeController();
  item().button().setToolTip("stale");
  // 29 s is short of the 30 s period, so the tooltip set by hand survives. Another 1.5 s crosses
  // the period, and the refresh restores the model's ABC.
  runFor(29);
  EXPECT_EQ(item().button().toolTip(), "stale");
  runFor(1.5);
  EXPECT_EQ(item().button().toolTip(), "ABC");

  // Not while the menu is being tracked.
  item().button().setToolTip("stale");
  ASSERT_TRUE(open());
  // The refresh fires only in the run loop's default mode, so 31 s of menu tracking leave the
  // stale tooltip in place.
  bar().track(item(), 31);
  EXPECT_EQ(item().button().toolTip(), "stale");
}

TEST_F(StatusItemTest, TheTooltipFallsBackToTheAppsName) {
  L10nFixture tables;
  // statusStarting is emptied and the engine is stopped, so both tooltip and label are expected to
  // fall back to appName for the rest of this test.
  tables.write(L10nLanguage::en, "\"appName\" = \"Pommelbox Test\";\n\"statusStarting\" = \"\";\n");
  L10n::Override override(L10nLanguage::en, tables.files());
  started();
  engine().stop();
  makeController();
  EXPECT_EQ(item().button().toolTip(), "Pommelbox Test");
  EXPECT_EQ(item().button().accessibilityLabel(), "Pommelbox Test");
}

TEST_F(StatusItemTest, TheButtonImage) {
  const StatusIndicators::KeepAwake awake{};
  const StatusIndicators::Focus focus{0.4, true};
  // Two labels, so the pill takes its wider form.
  const StatusBadge pair{"A", "한", true};
  const struct {
    const char* name;
    StatusItemAppearance appearance;
    std::optional<double> width;  // none: no image
    bool isTemplate;
  } cases[] = {
      {"plain symbol", {"keyboard"_symbol, std::nullopt, {}, "t"}, 16, true},
      {"focus only", {"keyboard"_symbol, std::nullopt, {std::nullopt, focus}, "t"}, 22, true},
      {"keep-awake", {"keyboard"_symbol, std::nullopt, {awake, std::nullopt}, "t"}, 22, false},
      {"pill", {"keyboard"_symbol, pair, {}, "t"}, 40, true},
      {"tinted pill", {"keyboard"_symbol, StatusBadge::single("A"), {awake, focus}, "t"}, 22, false},
      {"unknown symbol", {{"no.such.symbol"}, std::nullopt, {}, "t"}, std::nullopt, false},
  };
  // Widths trace as follows: a bare symbol is 16, one label or indicators alone give 22, and two
  // labels give 40. Keep-awake makes the image non-template while focus alone keeps it template.
  // An unknown symbol with no badge yields no image.
  for (const auto& c : cases) {
    const auto image = StatusItemController::buttonImage(c.appearance);
    ASSERT_EQ(image.has_value(), c.width.has_value()) << c.name;
    if (!image) continue;
    EXPECT_EQ(image->size.width, *c.width) << c.name;
    EXPECT_EQ(image->isTemplate, c.isTemplate) << c.name;
  }
}

TEST_F(StatusItemTest, TheMenuIsBuiltAfreshAtEachOpening) {
  makeController();
  ASSERT_TRUE(open());
  const auto first = bar().textRows(item());
  // A row count equal to MenuBuilder::items shows that the menu comes from the menu state.
  EXPECT_EQ(first.size(), MenuBuilder::items(statusMenu->menuState()).size());
  EXPECT_EQ(first[0], MenuTextRow::check(L10n::t(L10n::Key::menuEngineToggle), true));
  // The menu is closed so that the next open() has to show the changed state.
  bar().closeMenu(item());

  // The change must show up through the rebuild: the toggle is unchecked and the paused status
  // line is present.
  switching->setEngineEnabled(false);
  ASSERT_TRUE(open());
  const auto second = bar().textRows(item());
  EXPECT_EQ(second.size(), first.size()) << "no row of the first opening survives";
  EXPECT_EQ(second[0], MenuTextRow::check(L10n::t(L10n::Key::menuEngineToggle), false));
  EXPECT_NE(std::find(second.begin(), second.end(), MenuTextRow::text(MenuBuilder::statusTitle(StatusLine::paused))),
            second.end());
}

TEST_F(StatusItemTest, ClicksGoToThePartsOfTheStatusMenu) {
  makeController();
  ASSERT_TRUE(open());
  ASSERT_TRUE(bar().choose(item(), indexOf(L10n::t(L10n::Key::menuEngineToggle))));
  EXPECT_FALSE(isOpen());
  EXPECT_FALSE(switching->engineEnabled()) << "performed by the engine's part";

  // The rows that leave the menu are the windows' part's.
  const auto& settingsWindow = module<AppWindowsFeature>().settingsWindow();
  // Each entry pairs a row's title with a check on the state that choosing it should leave behind.
  const struct {
    L10n::Key title;
    std::function<bool()> done;
  } rows[] = {
      {L10n::Key::menuSettings, [&] { return settingsWindow->window() && settingsWindow->window()->isVisible(); }},
      {L10n::Key::menuBugReport, [&] { return settingsWindow->navigation()->pane() == SettingsPane::diagnostics; }},
      {L10n::Key::menuFeedback, [&] { return controlOf(*machine.workspace()).openedURLs().size() == 1; }},
      {L10n::Key::menuQuit, [&] { return machine.application()->isTerminated(); }},
  };
  // Each check runs before its click, so a row cannot pass on the effect of an earlier row.
  for (const auto& r : rows) {
    ASSERT_FALSE(r.done()) << L10n::t(r.title);
    ASSERT_TRUE(open());
    ASSERT_TRUE(bar().choose(item(), indexOf(L10n::t(r.title))));
    EXPECT_TRUE(r.done()) << L10n::t(r.title);
  }

  // A represented object that is no action: nothing happens.
  StatusMenuItem stray = StatusMenuItem::titled("stray");
  // The represented object holds a std::string, not a MenuAction, so itemClicked finds no action.
  // Had it toggled, the engine disabled above would be enabled again.
  stray.representedAction = std::string("toggleEngine");
  controller->itemClicked(stray);
  EXPECT_FALSE(switching->engineEnabled());
  EXPECT_EQ(engine().state(), EngineState::stopped());
}

TEST_F(StatusItemTest, RowsAndTheirIndentation) {
  makeController();
  const struct {
    MenuRow row;
    std::string title;
    int indentation;
    std::optional<std::string> symbol;
    bool checked;
  } cases[] = {
      {Row::toggle({MenuAction::SetKeepAwake{KeepAwakeMode::oneHour}}, "1 h", true), "1 h", 1, std::nullopt, true},
      {Row::actionWithShortcut({MenuAction::Arrange{WindowAction::leftHalf}}, "Left", "⌃⌥←"), "(⌃⌥←) Left", 1,
       std::nullopt, false},
      {Row::toggle({MenuAction::SetAudioOutput{"spk"}}, "Speakers", false), "Speakers", 1, std::nullopt, false},
      {Row::toggle({MenuAction::SetAudioInput{"mic"}}, "Mic", false), "Mic", 1, std::nullopt, false},
      {Row::toggle({MenuAction::SetIMEPrimary{"ko"}}, "2-Set", true), "2-Set", 0, std::nullopt, true},
      {Row::toggle({MenuAction::ToggleEngine{}}, "Switching", false), "Switching", 0, "keyboard", false},
      // A toggle row of the options brings its own symbol.
      {Row::toggle({MenuAction::ToggleOption{"cat"}}, "Desktop Cat", true, "pawprint.fill"), "Desktop Cat", 0,
       "pawprint.fill", true},
      {Row::toggle({MenuAction::ToggleOption{"bare"}}, "Bare", false), "Bare", 0, std::nullopt, false},
      {Row::plainAction({MenuAction::OpenSettings{}}, "Settings…"), "Settings…", 0, "gearshape", false},
  };
  // Keep-awake modes, arrangement and audio device rows indent one level, and the rest sit at
  // level zero. A shortcut goes in brackets before the title. Symbols come from the action
  // (keyboard, gearshape) unless the row brings its own. The represented object is the row's own
  // MenuAction.
  for (const auto& c : cases) {
    const StatusMenuItem item = controller->makeItem(c.row);
    EXPECT_EQ(item.title, c.title);
    EXPECT_EQ(item.indentationLevel, c.indentation) << c.title;
    EXPECT_EQ(item.symbol, c.symbol) << c.title << ": a row that is off keeps its symbol";
    EXPECT_EQ(item.checked, c.checked) << c.title;
    EXPECT_FALSE(item.view);
    ASSERT_TRUE(std::any_cast<MenuAction>(&item.representedAction));
    EXPECT_EQ(*std::any_cast<MenuAction>(&item.representedAction), *c.row.action());
  }
  // The shortcut also travels as its own field of the text row, not only inside the title.
  EXPECT_EQ(
      controller->makeItem(Row::actionWithShortcut({MenuAction::Arrange{WindowAction::fill}}, "Fill", "⌃⌥↩")).text,
      MenuTextRow::action("Fill", "⌃⌥↩"));
  EXPECT_TRUE(controller->makeItem(Row::separator()).isSeparator());
}

// The tools' rows, as a menu with them would show them.
std::vector<MenuRow> toolRows() {
  // Indices 1 and 2 are the checkbox and the level row, which the next test finds by position.
  return {Row::header("Keep awake"),
          Row::checkbox({MenuAction::ToggleKeepAwakeDisplaySleep{}}, "Let the display sleep", false),
          Row::toggleWithLevel({MenuAction::ToggleFocus{}}, "Focus", true, 0.4), Row::info("29 min left"),
          Row::status("Running", MenuStatusLevel::ok)};
}

TEST_F(StatusItemTest, ACheckboxClosesTheMenuTheSliderDoesNot) {
  std::vector<double> levels;
  // A menu of one part, which notes what it is asked.
  statusMenu = StatusMenuModel::create();
  statusMenu->add(
      {.actions =
           MenuActions()
               .on<MenuAction::SetFocusDim>([&](const MenuAction::SetFocusDim& dim) { levels.push_back(dim.level); })
               .on<MenuAction::ToggleFocus>([this](const MenuAction::ToggleFocus&) { calls.push_back("focus"); })
               .on<MenuAction::ToggleKeepAwakeDisplaySleep>(
                   [this](const MenuAction::ToggleKeepAwakeDisplaySleep&) { calls.push_back("display"); })});
  makeController(toolRows);

  ASSERT_TRUE(open());
  EXPECT_EQ(bar().textRows(item())[1], MenuTextRow::check("Let the display sleep", false));
  EXPECT_EQ(bar().textRows(item())[2], MenuTextRow::check("Focus", true));
  // row() gives a row's custom view. The level row holds both a slider and a toggle.
  platform::views::ViewHost* level = bar().row(item(), 2);
  ASSERT_TRUE(level);
  ASSERT_TRUE(level->find(By::role(platform::views::Role::slider)));
  EXPECT_DOUBLE_EQ(*level->find(By::role(platform::views::Role::slider))->value, 0.4);
  for (double v : {0.5, 0.6, 0.7}) ASSERT_TRUE(level->slide(By::role(platform::views::Role::slider), v));
  EXPECT_EQ(levels, (std::vector<double>{0.5, 0.6, 0.7})) << "each value as it is dragged";
  EXPECT_TRUE(isOpen()) << "dragging leaves the menu open";
  EXPECT_DOUBLE_EQ(*level->find(By::role(platform::views::Role::slider))->value, 0.7);
  EXPECT_TRUE(calls.empty()) << "the slider performs its level alone";

  // The level row's checkbox performs its action and closes the menu.
  ASSERT_TRUE(level->flip(By::role(platform::views::Role::toggle)));
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(calls, Calls{"focus"});

  ASSERT_TRUE(open());
  // Reopened, because flipping the level row's toggle closed the menu.
  platform::views::ViewHost* checkbox = bar().row(item(), 1);
  ASSERT_TRUE(checkbox);
  EXPECT_FALSE(bar().choose(item(), 1)) << "a custom row is not chosen as a whole";
  ASSERT_TRUE(checkbox->flip(By::text("Let the display sleep")));
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(calls, (Calls{"focus", "display"}));
}

TEST_F(StatusItemTest, ACheckboxRowPerformsItsAction) {
  makeController([] { return std::vector<MenuRow>{Row::checkbox({MenuAction::ToggleEngine{}}, "Switching", true)}; });
  ASSERT_TRUE(open());
  // The checkbox row's action reaches the modules' engine part, turning the enabled engine off.
  ASSERT_TRUE(bar().row(item(), 0)->flip(By::text("Switching")));
  EXPECT_FALSE(switching->engineEnabled());
  EXPECT_FALSE(isOpen());
}

TEST_F(StatusItemTest, AWideCheckboxLeavesTheSliderItsWidth) {
  makeController();
  // Sixty wide letters push the title past the standard row width.
  const std::string wide(60, 'W');
  const StatusMenuItem item = controller->makeItem(Row::toggleWithLevel({MenuAction::ToggleFocus{}}, wide, false, 0.1));
  ASSERT_TRUE(item.view);
  EXPECT_GT(item.view->size.width, StatusItemController::levelRowWidth);
  platform::views::ViewHost host(item.view->size, item.view->content);
  const auto slider = host.find(By::role(platform::views::Role::slider));
  ASSERT_TRUE(slider);
  // The row grows instead of squeezing the slider below minimumSliderWidth, while a short title
  // keeps the 280 by 26 row.
  EXPECT_GE(slider->frame.width, StatusItemController::minimumSliderWidth);

  const StatusMenuItem narrow =
      controller->makeItem(Row::toggleWithLevel({MenuAction::ToggleFocus{}}, "Focus", false, 0.1));
  EXPECT_EQ(narrow.view->size, (platform::views::Size{280, 26}));
}

// The focus row's symbol only draws the eye: the checkbox beside it names
// the row.
TEST_F(StatusItemTest, TheLevelRowReadsAsItsCheckbox) {
  makeController();
  const StatusMenuItem item =
      controller->makeItem(Row::toggleWithLevel({MenuAction::ToggleFocus{}}, "Focus", true, 0.4));
  ASSERT_TRUE(item.view);
  platform::views::ViewHost host(item.view->size, item.view->content);
  const auto symbol = host.find(By::text(MenuBuilder::symbol({MenuAction::ToggleFocus{}})->name));
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->role, platform::views::Role::image);
  EXPECT_TRUE(symbol->isAccessibilityHidden);
  EXPECT_TRUE(host.find(By::text("Focus").withRole(platform::views::Role::toggle)));
}

TEST_F(StatusItemTest, TextRowsSitAtTheirInsets) {
  makeController();
  const struct {
    MenuRow row;
    double inset;
    MenuTextRow text;
  } cases[] = {
      {Row::header("Keep awake"), 21, MenuTextRow::header("Keep awake")},
      {Row::info("29 min left"), 29, MenuTextRow::text("29 min left")},
      {Row::status("Running", MenuStatusLevel::ok), 29, MenuTextRow::text("Running")},
  };
  // Headers sit at 21, and info and status text at 29. Each label is 3 from the top, and the row
  // is its label's height rounded up plus 6, so a 16.2-high label gives a 23-high row.
  for (const auto& c : cases) {
    const StatusMenuItem item = controller->makeItem(c.row);
    ASSERT_TRUE(item.view);
    EXPECT_EQ(item.text, c.text);
    platform::views::ViewHost host(item.view->size, item.view->content);
    const auto label = host.find(By::text(c.text.title));
    ASSERT_TRUE(label);
    EXPECT_DOUBLE_EQ(label->frame.x, c.inset) << c.text.title;
    EXPECT_DOUBLE_EQ(label->frame.y, 3);
    EXPECT_DOUBLE_EQ(item.view->size.height, std::ceil(label->frame.height) + 6);
    EXPECT_FALSE(host.find(By::role(platform::views::Role::button))) << "nothing to click";
  }
  // The status row's colour follows its level.
  platform::views::ViewHost ok(controller->makeItem(Row::status("Running", MenuStatusLevel::ok)).view->size,
                               controller->makeItem(Row::status("Running", MenuStatusLevel::ok)).view->content);
  // The ok row above gets its size and content from two separate makeItem calls. Its text colour
  // must differ from this problem row's.
  const auto problem = controller->makeItem(Row::status("Stopped", MenuStatusLevel::problem));
  platform::views::ViewHost bad(problem.view->size, problem.view->content);
  EXPECT_NE(ok.find(By::text("Running"))->foreground, bad.find(By::text("Stopped"))->foreground);
}

TEST_F(StatusItemTest, RowsRenderInLightAndDark) {
  makeController();
  const std::filesystem::path folder = gallery::outputFolder() / "StatusMenu";
  // The folder is made first, because the ofstream below does not create directories.
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    MenuRow row;
  } rows[] = {
      {"header", Row::header("키보드 전환")},
      {"info", Row::info("두벌식 — 2-Set Korean")},
      {"status", Row::status("실행 중", MenuStatusLevel::ok)},
      {"checkbox", Row::checkbox({MenuAction::ToggleKeepAwakeLidSleep{}}, "덮개를 닫아도 깨어 있기", true)},
      {"level", Row::toggleWithLevel({MenuAction::ToggleFocus{}}, "집중 모드", true, 0.45)},
  };
  for (const auto& row : rows) {
    const StatusMenuItem item = controller->makeItem(row.row);
    ASSERT_TRUE(item.view);
    for (const auto scheme : {platform::views::ColorScheme::light, platform::views::ColorScheme::dark}) {
      platform::views::ViewHost host(item.view->size, item.view->content, scheme);
      // Rendered at scale 2; every row, including the Hangul titles, must draw with no unknown
      // glyphs.
      const auto image = host.render(2);
      EXPECT_EQ(image.unknownGlyphs, 0) << row.name;
      const auto png = image.png();
      ASSERT_TRUE(png);
      // Files are named after the row and the scheme, such as level-dark.png, and each run
      // truncates and rewrites them.
      const std::string name =
          std::string(row.name) + (scheme == platform::views::ColorScheme::light ? "-light.png" : "-dark.png");
      std::ofstream(folder / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
  }
}

}  // namespace
}  // namespace pommelbox::models_test
