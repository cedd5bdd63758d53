// The drawer as the launch builds it, on a simulated machine in a temporary
// home: opened by its hot key and by the pointer, worked from the keyboard,
// and stopped at quit before file search.

#include "PommelboxUI/Drawer/DrawerFeature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/ScreensControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Storage/MemoStore.h"
#include "PommelboxUI/App/AppDelegate.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerPanelController.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Drawer/DrawerTabSettings.h"
#include "PommelboxUI/Drawer/DrawerView.h"
#include "PommelboxUI/Features/SettingsPane.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesFeature.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Search/SearchFeature.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "PommelboxUI/Search/SearchViewModel.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "Support/AppFeatures.h"
#include "Support/AppLaunchFixture.h"
#include "Support/Threads.h"

namespace pommelbox {
namespace {

using platform::views::By;
using testing_support::feature;
constexpr std::uint64_t command = platform::keys::commandFlag;
constexpr std::uint32_t carbonControlOption = 0x1800;

// The search's notifications stay in a folder of the test's own.
class DrawerLaunchTest : public testing_support::AppLaunchFixture {
 protected:
  DrawerLaunchTest() : AppLaunchFixture({.ownNotifications = true}) {
    controlOf(*services.screens()).setScreens({{{0, 0, 1512, 982}, {0, 0, 1512, 949}}});
    controlOf(*services.eventMonitors()).setMouseLocation({700, 500});
    tree = std::filesystem::weakly_canonical(dir.path()).string() + "/tree";
    std::filesystem::create_directories(tree + "/docs");
    for (const char* name : {"/docs/report.txt", "/docs/report-final.pdf", "/notes.md"})
      std::ofstream(tree + name) << "x";
    auto& defaults = *services.standardDefaults();
    EXPECT_TRUE(defaults.set(DrawerSettings::enabledKey, platform::PlistValue(true)));
    EXPECT_TRUE(defaults.set(SearchSettings::enabledKey, platform::PlistValue(true)));
    EXPECT_TRUE(defaults.set(SearchSettings::rootKey, platform::PlistValue(tree)));
    EXPECT_TRUE(defaults.set(DrawerTabSettings::lastTabKey, platform::PlistValue("files")));
  }
  // The app ends, and its search threads with it, before the machine they
  // post to.
  ~DrawerLaunchTest() override {
    if (delegate && !app().isTerminated()) app().terminate();
    delegate.reset();
    EXPECT_TRUE(testing_support::awaitThreadsNamed("pommelbox.search", 0));
  }

  platform::Application& app() { return *services.application(); }
  // The index is built on a thread of its own before the test goes on, so
  // that no build outlives the machine it runs on.
  void launch(LaunchOptions options = {}) {
    AppLaunchFixture::launch(std::move(options));
    const auto& search = *feature<SearchFeature>(*delegate).service();
    ASSERT_TRUE(settleUntil([&] { return search.state().is<SearchState::Ready>(); }));
  }
  DrawerFeature& drawer() { return feature<DrawerFeature>(*delegate); }
  platform::Window& panel() { return *drawer().panel()->panel(); }
  platform::views::ViewHost& content() { return windows.content(panel()); }
  // Waits for the work of another thread (the index build, a search) to
  // reach the main queue; the clock does not move.
  // The bound only guards against a hang.
  bool settleUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
      services.mainRunLoop().runUntil(clock.now());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool press(std::uint16_t key, std::uint64_t flags = 0, const std::string& characters = {}) {
    const bool used = windows.pressKey(key, flags, characters);
    runFor(0);
    return used;
  }
  bool fieldFocused() {
    const auto focused = content().focusedNode();
    return focused && focused->identifier == DrawerView::searchFieldIdentifier;
  }

  std::string tree;
  platform::WindowServer::Control& windows = controlOf(*services.windowServer());
};

TEST_F(DrawerLaunchTest, TheHotKeyOpensTheDrawerAndTheKeyboardWorksIt) {
  launch();
  EXPECT_TRUE(
      std::ranges::count(feature<AppWindowsFeature>(*delegate).settingsWindow()->panes(), DrawerFeature::drawerPane));

  // Control-Option-D: the panel, key, under the menu bar, fading in.
  auto& hotKeys = controlOf(*services.hotKeys());
  ASSERT_TRUE(hotKeys.press(2, carbonControlOption));
  runFor(0);
  ASSERT_TRUE(drawer().panel()->panel());
  EXPECT_EQ(panel().frame(), (ScreenRect{576, 483, 360, 460}));
  EXPECT_TRUE(panel().isKeyWindow());
  runFor(DrawerPanelController::fadeIn);
  EXPECT_EQ(panel().alpha(), 1);
  EXPECT_TRUE(fieldFocused());

  // "report" typed lists results, the first selected.
  for (const char c : std::string("report")) press(0, 0, std::string(1, c));
  auto& model = *drawer().search();
  ASSERT_TRUE(settleUntil([&] { return model.results().size() == 2; }));
  // The searches for "rep" and "repo" find the same two; the one for the
  // whole word may still be on its way, and would reset the selection.
  int quiet = 0;
  settleUntil([&] { return ++quiet == 100; });
  EXPECT_EQ(model.selection(), 0);
  EXPECT_TRUE(press(platform::keys::downArrow));
  EXPECT_TRUE(press(36, 0, "\r"));
  EXPECT_TRUE(press(36, command, "\r"));
  const std::string second = model.results()[1].path;
  auto& workspace = controlOf(*services.workspace());
  EXPECT_EQ(workspace.openedURLs().back(), platform::Workspace::fileURL(second));
  EXPECT_EQ(workspace.revealed().back(), std::vector<std::string>{second});

  // Return during a Hangul composition reaches the field.
  ASSERT_TRUE(content().setMarkedText("한"));
  const auto opened = workspace.openedURLs().size();
  EXPECT_TRUE(press(36, 0, "\r"));
  EXPECT_EQ(workspace.openedURLs().size(), opened);
  EXPECT_EQ(model.query(), "report한");

  // Escape empties the query; a second hides, out 0.12 s later.
  EXPECT_TRUE(press(53));
  EXPECT_EQ(model.query(), "");
  EXPECT_TRUE(press(53));
  EXPECT_TRUE(panel().isVisible());
  runFor(DrawerPanelController::fadeOut);
  EXPECT_FALSE(panel().isVisible());
}

TEST_F(DrawerLaunchTest, APointerRestingInTheTopRightCornerOpensItWithoutTheKeyboard) {
  ASSERT_TRUE(services.standardDefaults()->set(DrawerSettings::triggerKey, platform::PlistValue("topRight")));
  launch();
  platform::AppEvent moved;
  moved.type = platform::EventType::mouseMoved;
  moved.location = {1511, 981};
  controlOf(*services.eventMonitors()).sendToOtherApplication(moved);
  runFor(0.2);
  EXPECT_FALSE(drawer().panel()->isShown());
  runFor(0.05);
  ASSERT_TRUE(drawer().panel()->isShown());
  EXPECT_FALSE(panel().isKeyWindow());
  EXPECT_EQ(panel().frame().maxY(), 949 - 6 + 0.0) << "under the menu bar";
}

TEST_F(DrawerLaunchTest, QuitStopsTheDrawerBeforeFileSearchAndWritesTheMemo) {
  launch();
  auto& hotKeys = controlOf(*services.hotKeys());
  ASSERT_TRUE(hotKeys.press(2, carbonControlOption));
  runFor(0);
  ASSERT_TRUE(drawer().panel()->isShown());
  feature<NotesFeature>(*delegate).memos()->edit("buy milk");
  const auto drawerKeyHeld = [&] {
    const auto keys = hotKeys.registered();
    return std::any_of(keys.begin(), keys.end(), [](const auto& key) { return key.keyCode == 2; });
  };
  ASSERT_TRUE(drawerKeyHeld());

  const auto calls = testing_support::phaseCalls(delegate->features(), quitFeatures);
  const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  EXPECT_LT(at("drawer stop"), at("search stop"));
  app().terminate();
  EXPECT_FALSE(drawer().panel()->isShown());
  EXPECT_FALSE(drawerKeyHeld()) << "the drawer's hot key is gone";
  const auto memos = feature<NotesFeature>(*delegate).memos()->memos();
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_EQ(memos.front().body, "buy milk");
}

TEST_F(DrawerLaunchTest, TheSettingsWindowOnTheDrawerPane) {
  launch();
  const auto& settingsWindow = feature<AppWindowsFeature>(*delegate).settingsWindow();
  settingsWindow->show(DrawerFeature::drawerPane);
  platform::Window& window = *settingsWindow->window();
  auto& host = windows.content(window);
  EXPECT_EQ(host.size(), (platform::views::Size{940, 600}));
  EXPECT_TRUE(host.find(By::text("Tools")));
  EXPECT_TRUE(host.find(By::text("Drawer").withRole(platform::views::Role::button))) << "its row in the sidebar";
  EXPECT_TRUE(host.find(By::text(L10n::t(L10n::Key::drawerTriggerHeader))));
  // The drawer's module shows the notes' and file search's cards itself.
  EXPECT_TRUE(host.find(By::text(L10n::t(L10n::Key::notesClipboardCardTitle))));
  EXPECT_TRUE(host.find(By::text(L10n::t(L10n::Key::searchCardTitle))));
  pane_shots::write(host, "Drawer", "settings-window");
}

// What the tool features' hot keys must keep clear of: the drawer's stored
// key, else its default; nothing once the drawer is gone.
TEST_F(DrawerLaunchTest, TheProFeatureReservesTheDrawersHotKey) {
  launch();
  const auto pro = feature<ProFeature>(*delegate).controller();
  EXPECT_EQ(pro->reservedShortcuts(), std::vector<ShortcutKey>{DrawerSettings::defaultHotkey});
  const ShortcutKey stored{40, {ModifierKey::leftControl, ModifierKey::leftOption}};
  ASSERT_EQ(drawer().settings()->setHotkey(stored, {}, {}), ShortcutResult::saved);
  EXPECT_EQ(pro->reservedShortcuts(), std::vector<ShortcutKey>{stored});
  app().terminate();
  delegate.reset();
  EXPECT_TRUE(pro->reservedShortcuts().empty());
}

}  // namespace
}  // namespace pommelbox
