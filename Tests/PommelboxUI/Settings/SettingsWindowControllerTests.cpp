/*
 * Tests of the settings window's controller over the app's models. The first show builds the
 * window at a fixed size and place. The sidebar lists the panes of the table it is given, in
 * order, and a click anywhere in a row selects that row's pane. The About pane keeps the icon read
 * when the window was built, and closing the window runs the panes' closing hooks.
 * SettingsWindowTest starts the models and opens the fixture in its constructor, so a test begins
 * with a controller but no window until show() is called. The diagnostics pane's closing hook is
 * wrapped to count closes. The last test builds registrations of its own to show that a pane is
 * rebuilt only on changes from what it, or a part it took, observes.
 */
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Drawer/DrawerFeature.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Shared/AppIcon.h"
#include "Support/ScopedEnvironment.h"
#include "Support/SettingsWindowFixture.h"
#include "Support/TempDir.h"

namespace pommelbox::models_test {
namespace {

using platform::views::By;
using platform::views::Role;

// The settings window over every module's panes, as the launch builds
// them.
class SettingsWindowTest : public AppModelsTest {
 protected:
  SettingsWindowTest() {
    // started() comes before open: dependencies() builds the pane table from modules->features().
    started();
    settingsWindow.open(dependencies());
  }

  // Every module's panes, the diagnostics pane's closing hook counted.
  SettingsWindowController::Dependencies dependencies() {
    const PaneTable registered = panesOf(modules->features(), panePartsOf(modules->features()));
    // Dereferenced without a check, so the diagnostics pane must be among the registered ones.
    PaneRegistration diagnosticsPane = *registrationOf(registered, SettingsPane::diagnostics);
    // The old hook is captured by value, so the wrapper counts the close and still runs whatever
    // the diagnostics module registered.
    diagnosticsPane.closing = [this, closing = diagnosticsPane.closing] {
      ++closes;
      if (closing) closing();
    };
    // The wrapped registration goes to settingsDependencies, so `closes` can be checked at 1 after
    // the first close and 2 after the second.
    return settingsDependencies({diagnosticsPane});
  }
  // The window anew, its icon read from `resources`.
  void reopen(const std::string& resources) {
    auto d = dependencies();
    // A resources path of the test's own decides which icon file the window can read when it is
    // built.
    d.resources = resources;
    settingsWindow.open(std::move(d));
  }
  DiagnosticsRecorder& recorder() { return *module<SwitchingFeature>().recorder(); }

  testing_support::SettingsWindowFixture settingsWindow;
  // Bumped by the diagnostics pane's wrapped closing hook.
  int closes = 0;
};

TEST_F(SettingsWindowTest, TheFirstShowBuildsTheWindowAtTheSwitchingPane) {
  // Nothing is built until the first show.
  EXPECT_FALSE(settingsWindow.controller->window());
  settingsWindow.controller->show();
  const auto window = settingsWindow.controller->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(settingsWindow.controller->navigation()->pane(), SettingsPane::switching);
  EXPECT_EQ(window->title(), "Pommelbox");
  EXPECT_EQ(window->style(), 15u);
  EXPECT_EQ(window->contentRect().width, 940);
  EXPECT_EQ(window->contentRect().height, 600);
  EXPECT_EQ(window->contentMinSize(), (platform::views::Size{940, 520}));
  EXPECT_FALSE(window->isReleasedWhenClosed());
  EXPECT_DOUBLE_EQ(window->frame().x + window->frame().width / 2, 720);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(settingsWindow.windows->isActive());
  ASSERT_EQ(window->titlebarAccessories().size(), 1u);
  const auto& accessory = window->titlebarAccessories().front();
  EXPECT_EQ(accessory.side, platform::Window::TitlebarAccessory::Side::trailing);
  // The accessory shows the version prefixed with "v", while its accessibility label spells out
  // "Version".
  EXPECT_EQ(settingsWindow.control().accessoryContent(accessory)->texts(), std::vector<std::string>{"v1.4.0"});
  EXPECT_EQ(accessory.accessibilityLabel, "Version 1.4.0");
  EXPECT_EQ(accessory.size.height, 28);

  // The sidebar is 220 wide and the detail takes the rest, also at the
  // smallest the window may be.
  EXPECT_TRUE(settingsWindow.control().resizeContent(*window, {500, 300}));
  EXPECT_EQ(window->contentRect().width, 940);
  EXPECT_EQ(window->contentRect().height, 520);
}

TEST_F(SettingsWindowTest, TheVersionLabelGrowsWithItsText) {
  const auto shortOne = SettingsWindowController::versionAccessory("dev");
  const auto longOne = SettingsWindowController::versionAccessory("12.10.3-beta4");
  platform::views::ViewHost label({400, 28}, shortOne.content);
  // The short version "dev" reads as "vdev".
  EXPECT_EQ(label.texts(), std::vector<std::string>{"vdev"});
  EXPECT_GT(longOne.size.width, shortOne.size.width);
  const auto text = label.find(By::text("vdev"));
  ASSERT_TRUE(text);
  // The accessory's width is the text's width plus 20, so a longer version gives a wider label.
  EXPECT_DOUBLE_EQ(shortOne.size.width, text->frame.width + 20);
  EXPECT_TRUE(text->isTextSelectable);
}

// Which panes the app has, and where, the registered panes' table says
// (SettingsPaneTests.cpp); the window shows those of the table it is given,
// a row each, top to bottom in the sidebar's order.
TEST_F(SettingsWindowTest, TheSidebarShowsThePanesOfItsTableAndSelectsThem) {
  const std::vector<SettingsPane> listed = panesIn(settingsDependencies().panes);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(settingsWindow.controller->panes(), listed);
  settingsWindow.controller->show();
  auto& host = settingsWindow.content();
  std::optional<double> above;
  for (const SettingsPane& pane : listed) {
    const auto row = host.find(By::text(title(pane)).withRole(Role::button));
    ASSERT_TRUE(row) << toRaw(pane);
    if (above) {
      // Each row's y is greater than the one before, so y grows down the sidebar.
      EXPECT_GT(row->frame.y, *above) << toRaw(pane);
    }
    above = row->frame.y;
  }
  for (const char* heading : {"Basics", "Tools", "Support"}) EXPECT_TRUE(host.find(By::text(heading))) << heading;
  const auto selected = host.find(By::text("Switching").withRole(Role::text));
  ASSERT_TRUE(selected);
  // The selected row's title is white; once About is selected, the Switching title turns back to
  // the label color.
  EXPECT_EQ(selected->foreground, platform::views::Color::white.resolve(platform::views::ColorScheme::light, {}));
  EXPECT_TRUE(host.tap(By::text("About").withRole(Role::button)));
  EXPECT_EQ(settingsWindow.controller->navigation()->pane(), AppWindowsFeature::aboutPane);
  EXPECT_TRUE(host.find(By::text("Send Feedback")));
  EXPECT_EQ(host.find(By::text("Switching").withRole(Role::text))->foreground,
            platform::views::Color::label.resolve(platform::views::ColorScheme::light, {}));
  // These sidebar rows can be clicked but are not focusable.
  for (const char* row : {"General", "Switching", "Drawer", "Diagnostics", "About"})
    EXPECT_FALSE(host.find(By::text(row).withRole(Role::button))->isFocusable) << row;
}

// An unselected row draws nothing behind its label, yet its whole padded
// rectangle answers a click, not only its symbol and title.
TEST_F(SettingsWindowTest, ClicksAnywhereInAnUnselectedRowSelectItsPane) {
  settingsWindow.controller->show();
  auto& host = settingsWindow.content();
  const auto row = host.find(By::text("Drawer").withRole(Role::button));
  const auto titleText = host.find(By::text("Drawer").withRole(Role::text));
  ASSERT_TRUE(row && titleText);
  const platform::views::Rect r = row->frame;
  const platform::views::Rect t = titleText->frame;
  // More than 20 points past the title guarantees that the trailing and midway points fall outside
  // the title's own frame.
  ASSERT_GT(r.maxX() - t.maxX(), 20) << "the row runs on past its title";
  const struct {
    const char* where;
    platform::views::Point at;
  } cases[] = {
      {"trailing padding", {r.maxX() - 4, r.midY()}},
      {"between title and trailing edge", {(t.maxX() + r.maxX()) / 2, r.midY()}},
      {"leading padding", {r.x + 3, r.midY()}},
      {"top padding over the title", {t.midX(), r.y + 2}},
      {"bottom padding under the title", {t.midX(), r.maxY() - 2}},
      {"between symbol and title", {t.x - 4, r.midY()}},
  };
  for (const auto& c : cases) {
    // Selecting Switching before each click makes every point prove on its own that it selects the
    // Drawer pane.
    settingsWindow.controller->navigation()->setPane(SettingsPane::switching);
    EXPECT_TRUE(host.click(c.at)) << c.where;
    EXPECT_EQ(settingsWindow.controller->navigation()->pane(), DrawerFeature::drawerPane) << c.where;
  }
}

// The About pane is made anew each time it is shown; the icon it shows is
// the one the window read when it was built.
TEST_F(SettingsWindowTest, TheAboutPaneShowsTheIconTheWindowReadOnce) {
  testing_support::TempDir resources;
  // The icon is copied into a temporary resources directory, so the test can delete it later.
  std::filesystem::copy_file(std::string(POMMELBOX_SOURCE_DIR) + "/Assets/" + AppIcon::fileName,
                             resources.file(AppIcon::fileName));
  reopen(resources.path());
  const auto icons = [this] {
    int count = 0;
    for (const auto& node : settingsWindow.content().findAll(By::role(Role::image)))
      if (node.frame.width == 96) ++count;
    return count;
  };
  settingsWindow.controller->show(AppWindowsFeature::aboutPane);
  EXPECT_EQ(icons(), 1);
  // With the file gone, rebuilding the About pane still shows one icon, because the window read it
  // once when it was built.
  std::filesystem::remove(resources.file(AppIcon::fileName));
  for (const SettingsPane pane : {AppWindowsFeature::generalPane, AppWindowsFeature::aboutPane}) {
    // Going to General and back makes the About pane anew.
    EXPECT_TRUE(settingsWindow.content().tap(By::text(title(pane)).withRole(Role::button)));
  }
  EXPECT_EQ(settingsWindow.controller->navigation()->pane(), AppWindowsFeature::aboutPane);
  EXPECT_EQ(icons(), 1);
}

TEST_F(SettingsWindowTest, DiagnosticsRecordWhileShownAndStopWhenTheWindowCloses) {
  settingsWindow.controller->show(SettingsPane::diagnostics);
  EXPECT_EQ(settingsWindow.controller->navigation()->pane(), SettingsPane::diagnostics);
  EXPECT_TRUE(recorder().isRecording());
  // One entry is recorded, to show that entries outlive the close.
  recorder().record(DiagnosticKind::key(KeyEventKind::keyDown(), {}, KeyVerdict::passed), 5);
  ASSERT_TRUE(switching->captureTrigger([](ModifierKey) {}));
  ASSERT_TRUE(engine().isCapturing());
  // Closing through the close box, then settling the pending main-loop work, runs the close
  // handling before the checks.
  EXPECT_TRUE(settingsWindow.control().clickCloseBox(*settingsWindow.controller->window()));
  settingsWindow.settle();
  EXPECT_FALSE(recorder().isRecording());
  EXPECT_EQ(recorder().entries().size(), 1u) << "the entries stay for a report";
  EXPECT_FALSE(engine().isCapturing()) << "the capture cancelled";
  EXPECT_EQ(closes, 1);

  // The selection survived: showing again starts a fresh recording.
  const auto first = settingsWindow.controller->window();
  // Showing again reuses the same window and, since the selection stayed on diagnostics, starts a
  // fresh recording with no entries.
  settingsWindow.controller->show();
  EXPECT_EQ(settingsWindow.controller->window(), first);
  EXPECT_EQ(settingsWindow.controller->navigation()->pane(), SettingsPane::diagnostics);
  EXPECT_TRUE(recorder().isRecording());
  EXPECT_TRUE(recorder().entries().empty());
  EXPECT_EQ(settingsWindow.control().windows().size(), 1u) << "built once";

  // One handler: a second close cancels once more, not twice.
  ASSERT_TRUE(switching->captureTrigger([](ModifierKey) {}));
  // A plain close() takes the same path as the close box; `closes` reaching 2, not 3, shows that
  // one handler is installed.
  settingsWindow.controller->window()->close();
  settingsWindow.settle();
  EXPECT_FALSE(engine().isCapturing());
  EXPECT_EQ(closes, 2);
}

TEST_F(SettingsWindowTest, ShowWithoutAPaneKeepsTheSelectionAndTheWindowWhereItWas) {
  settingsWindow.controller->show(AppWindowsFeature::aboutPane);
  auto window = settingsWindow.controller->window();
  // The origin moved before closing must come back unchanged when show() is called without a pane.
  window->setFrameOrigin({10, 20});
  window->close();
  settingsWindow.settle();
  settingsWindow.controller->show();
  EXPECT_EQ(settingsWindow.controller->navigation()->pane(), AppWindowsFeature::aboutPane);
  EXPECT_EQ(window->frame().x, 10);
  EXPECT_EQ(window->frame().y, 20);
  // The About pane is shown, not diagnostics, so nothing records.
  EXPECT_FALSE(recorder().isRecording());
}

TEST_F(SettingsWindowTest, TheToolPanesAreInTheToolsGroupInTheirOrder) {
  settingsWindow.controller->show();
  // The tool rows must lie below the Tools heading and above the Support heading, in this order.
  const double tools = settingsWindow.content().find(By::text(title(SettingsGroup::tools)))->frame.y;
  double above = tools;
  for (const SettingsPane pane : {ProFeature::keyboardPane, ProFeature::windowsPane, ProFeature::pointerPane,
                                  ProFeature::finderPane, DrawerFeature::drawerPane, ProFeature::systemPane}) {
    const auto row = settingsWindow.content().find(By::text(title(pane)).withRole(Role::button));
    ASSERT_TRUE(row) << toRaw(pane);
    EXPECT_GT(row->frame.y, above) << toRaw(pane);
    above = row->frame.y;
  }
  EXPECT_LT(above, settingsWindow.content().find(By::text(title(SettingsGroup::support)))->frame.y);
}

TEST_F(SettingsWindowTest, PicturesOfTheWindowOnEachPane) {
  settingsWindow.controller->show();
  for (const SettingsPane pane : settingsWindow.controller->panes()) {
    settingsWindow.controller->show(pane);
    // One set of pictures per pane, named after the pane's raw id.
    settingsWindow.writePictures("Settings", "settings-" + std::string(toRaw(pane)));
  }
}

// What the window follows and runs travels with the panes' registrations:
// a change announced by what a pane observes, or by what a part it took
// from another module observes, rebuilds the pane on screen, and one by
// nothing registered does not; a pane's shown hook runs when the window is
// shown at it, and every pane's closing hook as the window closes.
TEST(SettingsWindowRegistrations, TheWindowFollowsAndRunsWhatThePanesRegistered) {
  testing_support::SettingsWindowFixture window;
  // The slot lets `host` take a text that `parts` fills; the fill also says that the text follows
  // `guests`.
  constexpr PaneSlot<std::string> guestSlot{"host.guest"};
  const auto own = std::make_shared<platform::ObservableObject>();
  const auto guests = std::make_shared<platform::ObservableObject>();
  const auto nobodys = std::make_shared<platform::ObservableObject>();
  std::string ownText = "own 1";
  std::string guestText = "guest 1";
  std::vector<std::string> ran;
  PaneParts parts;
  parts.fill(guestSlot, [&guestText] { return guestText; }, {guests});
  const auto noting = [&ran](std::string what) { return [&ran, what] { ran.push_back(what); }; };
  PaneRegistration host{.pane = {.id = "host", .title = L10n::Key::tabGeneral, .symbol = "gearshape"},
                        .observed = {own},
                        .shown = noting("host shown"),
                        .closing = noting("host closing")};
  // Taking the slot for `host` adds the filler's observed `guests` to what the host pane follows,
  // besides its own `own`.
  host.make = [&ownText, guest = parts.take(guestSlot, host)](const SettingsServices&) {
    using namespace platform::views;
    return VStack({Text(ownText), Text(guest().value_or("none"))});
  };
  const PaneRegistration other{.pane = {.id = "other", .title = L10n::Key::tabAbout, .symbol = "info.circle"},
                               .make = [](const SettingsServices&) { return platform::views::EmptyView(); },
                               .shown = noting("other shown"),
                               .closing = noting("other closing")};
  // Opening at `host` runs only host's shown hook; `other` is not shown.
  window.open({.panes = {host, other}}, host.pane);
  EXPECT_EQ(ran, std::vector<std::string>{"host shown"});
  const auto shows = [&window](const std::string& text) { return window.content().find(By::text(text)).has_value(); };
  ASSERT_TRUE(shows("own 1") && shows("guest 1"));

  ownText = "own 2";
  guestText = "guest 2";
  // `nobodys` is in no registration, so the texts changed above stay unseen.
  nobodys->objectWillChange().send();
  EXPECT_TRUE(shows("own 1")) << "not rebuilt";
  // A change from `own` rebuilds the whole pane, so both new texts show.
  own->objectWillChange().send();
  EXPECT_TRUE(shows("own 2") && shows("guest 2"));
  guestText = "guest 3";
  // A change from the part's observed object alone also rebuilds the pane.
  guests->objectWillChange().send();
  EXPECT_TRUE(shows("guest 3"));

  ran.clear();
  window.controller->window()->close();
  window.settle();
  // Every pane's closing hook runs, in table order, including one for a pane that was never shown.
  EXPECT_EQ(ran, (std::vector<std::string>{"host closing", "other closing"}));
}

}  // namespace
}  // namespace pommelbox::models_test
