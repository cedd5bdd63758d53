// The drawer's panel over a simulated window server: how it shows and hides,
// and what its keys do, typed as the user types them through the app's
// monitors into the key window.

#include "PommelboxUI/Drawer/DrawerPanelController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/Drawer/DrawerFixture.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"

namespace pommelbox::drawer_panel_controller_tests {
namespace {

using drawer_fixture::DrawerModels;
using platform::views::By;

constexpr std::uint64_t command = platform::keys::commandFlag;
constexpr std::uint64_t control = platform::keys::controlFlag;
// A screen frame 1512 by 982, with a visible frame 949 tall.
const DrawerScreen kScreen{{0, 0, 1512, 982}, {0, 0, 1512, 949}, std::nullopt};

class DrawerPanelTest : public ::testing::Test {
 protected:
  DrawerPanelTest() { services.bindMainThread(); }
  // The controller goes first, before the services and models it uses.
  ~DrawerPanelTest() override { controller.reset(); }

  // Builds a controller over any DrawerModels, so one test can drive two panels. Its view gets the
  // test clock, English, the workspace and the fixture's root.
  std::shared_ptr<DrawerPanelController> make(DrawerModels& m) {
    return DrawerPanelController::create(
        m.content(), {.windows = services.windowServer(),
                      .monitors = services.eventMonitors(),
                      .mainQueue = &services.mainQueue(),
                      .view = {{[this] { return clock.now(); }, "en_US", {}}, services.workspace(), m.root}});
  }
  // Runs the main run loop until the given number of seconds past the clock's time; runFor(0) runs
  // only what is due now.
  void runFor(double seconds) { services.mainRunLoop().runUntil(clock.now() + seconds); }
  void settle() { runFor(0); }
  platform::Window& panel() { return *controller->panel(); }
  platform::views::ViewHost& content() { return windows.content(panel()); }
  // A key as the user presses it: to the key window through the monitors.
  bool press(std::uint16_t key, std::uint64_t flags = 0, const std::string& characters = {}) {
    // Returns whether the drawer took the key; the main queue is settled after each press.
    const bool used = windows.pressKey(key, flags, characters);
    settle();
    return used;
  }
  // Each character goes with key code 0 and no flags, as a plain letter, and the drawer passes it
  // on to the field.
  void type(const std::string& text) {
    for (const char c : text) press(0, 0, std::string(1, c));
  }
  // Returns nullopt when the field is absent.
  std::optional<std::string> field() {
    const auto node = content().find(By::identifier(DrawerView::searchFieldIdentifier));
    return node ? node->textValue : std::nullopt;
  }
  bool fieldFocused() {
    const auto focused = content().focusedNode();
    return focused && focused->identifier == DrawerView::searchFieldIdentifier;
  }

  L10n::Override english{L10nLanguage::en};
  platform::ManualClock clock{1700000000};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  platform::WindowServer::Control& windows = controlOf(*services.windowServer());
  testing_support::TempDir dir;
  DrawerModels models{services, dir, DrawerModels::Search::ready, [this] { return clock.now(); }};
  // Made after models, which it reads.
  std::shared_ptr<DrawerPanelController> controller = make(models);
};

TEST_F(DrawerPanelTest, ShownByTheHotKeyThePanelIsKeyFadesInAndFocusesTheField) {
  models.tabs->select(DrawerTab::files);
  EXPECT_FALSE(controller->panel()) << "no panel before the first show";
  controller->show(DrawerTriggerKind::hotkey, kScreen, true);
  ASSERT_TRUE(controller->panel());
  // x = (1512 − 360) / 2 = 576, so the panel is centred. The top edge at 483 + 460 = 943 sits 6
  // below the visible frame's top of 949.
  EXPECT_EQ(panel().frame(), (ScreenRect{576, 483, 360, 460}));
  EXPECT_EQ(controller->frame(), panel().frame());
  EXPECT_TRUE(panel().isKeyWindow());
  EXPECT_FALSE(services.windowServer()->isActive()) << "a non-activating panel";
  EXPECT_EQ(panel().level(), platform::Window::statusLevel);
  EXPECT_EQ(panel().collectionBehavior(), platform::Window::canJoinAllSpaces | platform::Window::fullScreenAuxiliary);
  EXPECT_FALSE(panel().hidesOnDeactivate());
  EXPECT_FALSE(panel().canBecomeMain());
  // The panel is transparent at show and fully opaque after fadeIn.
  EXPECT_EQ(panel().alpha(), 0);
  settle();
  EXPECT_TRUE(fieldFocused()) << "on the main queue's next turn";
  runFor(DrawerPanelController::fadeIn);
  EXPECT_EQ(panel().alpha(), 1);

  // "report" typed lists results, the first selected; Down and Return open
  // the second; Command-Return reveals it.
  type("report");
  // report matches report.pdf and report-final.pdf from the fixture tree.
  EXPECT_EQ(field(), "report");
  ASSERT_EQ(models.search->results().size(), 2u);
  EXPECT_EQ(models.search->selection(), 0);
  // Down moves the selection to the second result, which Return opens and Command-Return reveals.
  EXPECT_TRUE(press(platform::keys::downArrow));
  EXPECT_TRUE(press(36, 0, "\r"));
  EXPECT_TRUE(press(36, command, "\r"));
  const std::string second = models.search->results()[1].path;
  EXPECT_EQ(models.opener->calls, (std::vector<std::string>{"open " + second, "reveal " + second}));

  // Escape empties the query; a second hides, ordered out 0.12 s later.
  EXPECT_TRUE(press(53));
  EXPECT_EQ(models.search->query(), "");
  EXPECT_TRUE(controller->isShown());
  EXPECT_TRUE(press(53));
  EXPECT_FALSE(controller->isShown());
  EXPECT_FALSE(controller->frame());
  // The controller counts the panel as hidden at once, but the window stays on screen through the
  // fade-out.
  EXPECT_TRUE(panel().isVisible());
  runFor(DrawerPanelController::fadeOut);
  EXPECT_FALSE(panel().isVisible());
  EXPECT_FALSE(controller->keyMonitorInstalled());
}

TEST_F(DrawerPanelTest, ReturnDuringAHangulCompositionReachesTheField) {
  models.tabs->select(DrawerTab::files);
  controller->show(DrawerTriggerKind::hotkey, kScreen, true);
  settle();
  type("report");
  // Marked text is an uncommitted composition in the focused field.
  ASSERT_TRUE(content().setMarkedText("한"));
  EXPECT_EQ(panel().firstResponder()->hasMarkedText, true);
  // Return commits the composition: the character joins the query and nothing opens.
  EXPECT_TRUE(press(36, 0, "\r")) << "the input method takes it";
  EXPECT_TRUE(models.opener->calls.empty()) << "no row was opened";
  EXPECT_EQ(field(), "report한");
  EXPECT_FALSE(panel().firstResponder()->hasMarkedText);
  // Escape is the drawer's even during a composition.
  ASSERT_TRUE(content().setMarkedText("ㄱ"));
  EXPECT_TRUE(press(53));
  EXPECT_EQ(models.search->query(), "");
}

TEST_F(DrawerPanelTest, APanelOpenedByThePointerTakesNoKeysUntilClicked) {
  // false for the last argument shows the panel without making it key.
  controller->show(DrawerTriggerKind::topRight, kScreen, false);
  EXPECT_TRUE(panel().isVisible());
  EXPECT_FALSE(panel().isKeyWindow());
  auto& monitors = controlOf(*services.eventMonitors());
  // A value back means the key passed on, so the drawer stays shown.
  EXPECT_TRUE(monitors.sendKeyDown(53).has_value()) << "passed on to the application in front";
  EXPECT_TRUE(controller->isShown());
  // A click into the panel makes it key: now the drawer's keys work.
  const auto search = content().find(By::identifier(DrawerView::searchFieldIdentifier));
  ASSERT_TRUE(search);
  const ScreenRect frame = panel().frame();
  // View coordinates run top-down and screen coordinates bottom-up. This point is 4 in from the
  // field's top-left corner, converted to the screen.
  ASSERT_TRUE(windows.click(panel(), {frame.x + search->frame.x + 4, frame.maxY() - search->frame.y - 4}));
  EXPECT_TRUE(panel().isKeyWindow());
  EXPECT_TRUE(fieldFocused());
  EXPECT_TRUE(press(53));
  EXPECT_FALSE(controller->isShown());
}

TEST_F(DrawerPanelTest, HidingWritesAWaitingMemoAndAShowDuringTheFadeKeepsThePanel) {
  // Hiding a controller that was never shown does nothing.
  EXPECT_NO_THROW(controller->hide()) << "hidden: nothing";
  controller->show(DrawerTriggerKind::hotkey, kScreen, true);
  runFor(DrawerPanelController::fadeIn);
  // The memo edit's save is still waiting on the queue when hide runs.
  models.memos->edit("waiting for its save");
  models.search->setQuery("notes");
  controller->hide();
  EXPECT_EQ(models.memoStore->memos().front().body, "waiting for its save");
  EXPECT_EQ(models.search->query(), "");
  // 0.05 s falls inside the 0.12 s fade-out, so show catches the panel still on screen.
  runFor(0.05);
  controller->show(DrawerTriggerKind::hotkey, kScreen, true);
  runFor(1);
  EXPECT_TRUE(panel().isVisible());
  EXPECT_EQ(panel().alpha(), 1);
  // The same window is brought back instead of a second one being made.
  EXPECT_EQ(windows.windows().size(), 1u) << "the one panel, reused";
}

TEST_F(DrawerPanelTest, TypingFocusesTheFieldButShortcutsAreNotRedirected) {
  models.tabs->select(DrawerTab::clipboard);
  controller->show(DrawerTriggerKind::hotkey, kScreen, true);
  settle();
  // With nothing focused, a letter must bring focus to the field.
  content().clearFocus();
  // Command and Control shortcuts are passed on and do not focus the field.
  EXPECT_FALSE(press(0, command, "a")) << "Command-A goes on, unredirected";
  EXPECT_FALSE(content().focusedNode());
  EXPECT_FALSE(press(0, control, "a"));
  EXPECT_FALSE(content().focusedNode());
  EXPECT_TRUE(press(0, 0, "t"));
  EXPECT_TRUE(fieldFocused());
  EXPECT_EQ(field(), "t");
}

// What the drawer's key monitor does with a key, by tab, search state,
// filter text, composition and modifiers: whether it swallows the key or
// passes it on, and what happened.
TEST_F(DrawerPanelTest, KeyRoutingTable) {
  // The clipboard filter cafe finds this entry and tea does not; Return copies the original text
  // with its accent.
  models.history->add("CAFÉ", std::nullopt);
  // A second set of models over the same temp dir, with search off, and its own controller.
  DrawerModels offModels{services, dir, DrawerModels::Search::off, [this] { return clock.now(); }};
  auto off = make(offModels);
  enum Effect { none, hidden, queryCleared, opened, revealed, copied, selectionMoved };
  // A blank-only query counts as empty, so the first Escape hides. Up at the top is taken without
  // moving the selection. Keys pass on when search is off, when the query is blank, on memos, and
  // while composing, except Escape.
  const struct {
    const char* name;
    bool searchOff;
    DrawerTab tab;
    const char* query;
    bool composing;
    std::uint16_t key;
    std::uint64_t flags;
    bool consumed;
    Effect effect;
  } cases[] = {
      {"escape with text", false, DrawerTab::files, "report", false, 53, 0, true, queryCleared},
      {"escape with blanks", false, DrawerTab::files, "  ", false, 53, 0, true, hidden},
      {"escape composing", false, DrawerTab::memos, "x", true, 53, 0, true, queryCleared},
      {"return opens", false, DrawerTab::files, "report", false, 36, 0, true, opened},
      {"enter opens", false, DrawerTab::files, "report", false, 76, 0, true, opened},
      {"command-return reveals", false, DrawerTab::files, "report", false, 36, command, true, revealed},
      {"return composing", false, DrawerTab::files, "report", true, 36, 0, false, none},
      {"down composing", false, DrawerTab::files, "report", true, 125, 0, false, none},
      {"down moves", false, DrawerTab::files, "report", false, 125, 0, true, selectionMoved},
      {"up at the top", false, DrawerTab::files, "report", false, 126, 0, true, none},
      {"down, blank", false, DrawerTab::files, "", false, 125, 0, false, none},
      {"return, search off", true, DrawerTab::files, "report", false, 36, 0, false, none},
      {"up on memos", false, DrawerTab::memos, "", false, 126, 0, false, none},
      {"return on clipboard", false, DrawerTab::clipboard, "cafe", false, 36, 0, true, copied},
      {"return, no match", false, DrawerTab::clipboard, "tea", false, 36, 0, false, none},
      {"a letter", false, DrawerTab::files, "", false, 0, 0, false, none},
  };
  auto& monitors = controlOf(*services.eventMonitors());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case picks its models and controller, selects the tab, shows the panel and sets the
    // query. When composing, it also focuses the field and marks text.
    DrawerModels& m = c.searchOff ? offModels : models;
    auto& panelController = c.searchOff ? off : controller;
    m.tabs->select(c.tab);
    panelController->show(DrawerTriggerKind::hotkey, kScreen, true);
    settle();
    m.search->setQuery(c.query);
    settle();
    auto& host = windows.content(*panelController->panel());
    if (c.composing) {
      ASSERT_TRUE(host.focus(By::identifier(DrawerView::searchFieldIdentifier)));
      ASSERT_TRUE(host.setMarkedText("ㅎ"));
      settle();
    }
    // Opener calls and the pasteboard are cleared and the selection recorded before the key, so
    // any effect comes from this key alone.
    m.opener->calls.clear();
    services.pasteboard()->clearContents();
    const int selection = m.search->selection();

    // A value back means the key was passed on, so consumed is its absence.
    const bool consumed = !monitors.sendKeyDown(c.key, c.flags).has_value();
    settle();
    EXPECT_EQ(consumed, c.consumed);
    switch (c.effect) {
      case none:
        EXPECT_TRUE(panelController->isShown());
        EXPECT_TRUE(m.opener->calls.empty());
        EXPECT_EQ(m.search->selection(), selection);
        break;
      case hidden: EXPECT_FALSE(panelController->isShown()); break;
      case queryCleared:
        EXPECT_TRUE(panelController->isShown());
        EXPECT_EQ(m.search->query(), "");
        break;
      case opened:
      case revealed:
        ASSERT_EQ(m.opener->calls.size(), 1u);
        EXPECT_TRUE(m.opener->calls[0].starts_with(c.effect == opened ? "open " : "reveal "));
        break;
      case copied: EXPECT_EQ(services.pasteboard()->stringForType(platform::Pasteboard::typeString), "CAFÉ"); break;
      case selectionMoved: EXPECT_EQ(m.search->selection(), selection + 1); break;
    }
    // Hides and runs past the fade, so the next case starts from a hidden panel.
    panelController->hide();
    runFor(1);
  }
}

}  // namespace
}  // namespace pommelbox::drawer_panel_controller_tests
