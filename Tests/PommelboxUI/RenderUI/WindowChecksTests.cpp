// The checks of a laid-out tree over every window the app shows besides the
// settings window (whose own are in SettingsWindowChecksTests.cpp), in both
// languages: the drawer with each tab empty, filled, searching and finding
// nothing, and its memo delete confirmation; the status menu with every
// optional section; each onboarding step; What's New; the on-screen notice;
// the focus overlay; the cat's panel and menu. Each window is shown in the
// state named, by the controllers and models the app shows it with, and
// looked at as laid out: no button with holes, no image or control read
// without words, a control named by a text beside it read as that text,
// and, where a choice is shown by colour alone, the chosen control says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/StatusBarControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Views/Bitmap.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Cat/CatWorld.h"
#include "PommelboxUI/Drawer/DrawerFixture.h"
#include "PommelboxUI/Drawer/DrawerView.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Notes/ClipboardView.h"
#include "PommelboxUI/Notes/MemosView.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Onboarding/OnboardingView.h"
#include "PommelboxUI/Pro/AXWindows.h"
#include "PommelboxUI/Pro/FocusOverlayController.h"
#include "PommelboxUI/RenderUI/RenderFixture.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Update/WhatsNewWindow.h"
#include "Support/ClickReach.h"
#include "Support/ControlWords.h"
#include "Support/ImageAccessibility.h"
#include "Support/TempDir.h"

namespace pommelbox::window_checks_tests {
namespace {

namespace views = platform::views;
using drawer_fixture::DrawerModels;
using L10n::Key;
using views::By;
using views::Role;

// A control whose words the window takes from a text beside it, and the
// words it must be read by.
struct Named {
  std::string what;
  By query;
  std::string words;
};

// What assistive technologies say of a control as its value: a choice
// shown by colour alone, a state shown by a symbol alone.
struct Said {
  std::string what;
  By query;
  std::string value;
};

struct Expected {
  std::vector<Named> named;
  std::vector<Said> said;
};

constexpr double now = 1700000000;

class WindowChecksTest : public render_test::RenderFixture {
 protected:
  // The checks over one view of a window as laid out.
  void look(const std::string& window, views::ViewHost& host, const Expected& expected = {}) {
    const auto fail = [&window](const char* check, const std::string& fault) {
      ADD_FAILURE() << window << " [" << check << "]: " << fault;
    };
    for (const std::string& fault : layout_checks::clickHoles(host)) fail("clicks", fault);
    for (const std::string& fault : layout_checks::unlabelledImages(host)) fail("images", fault);
    for (const std::string& fault : layout_checks::wordlessControls(host)) fail("words", fault);
    for (const Named& n : expected.named) {
      const auto node = host.find(n.query);
      if (!node) {
        fail("named", "no " + n.what);
      } else if (const std::string words = node->accessibilityLabel.value_or(node->text); words != n.words) {
        fail("named", n.what + " reads as \"" + words + "\", not \"" + n.words + "\"");
      }
    }
    for (const Said& s : expected.said) {
      const auto node = host.find(s.query);
      if (!node) {
        fail("said", "no " + s.what);
      } else if (node->accessibilityValue != s.value) {
        fail("said", s.what + " reads as \"" + node->accessibilityValue.value_or("") + "\", not \"" + s.value + "\"");
      }
    }
  }

  // A menu of items without views: each item that can be chosen, and each
  // of its submenus' items, has a title.
  void look(const std::string& window, const std::vector<platform::MenuItem>& items) {
    for (const platform::MenuItem& item : items) {
      if (item.isSeparator()) continue;
      if (item.title.find_first_not_of(' ') == std::string::npos)
        ADD_FAILURE() << window << " [words]: an item without a title";
      if (item.submenu) look(window, item.submenu->items);
    }
  }

  void settle() { services_->mainRunLoop().runPending(); }

  // ---- The drawer --------------------------------------------------------

  enum class Fill { empty, filled, searching, noResult };

  // The drawer's card at `tab` with its lists filled or not and a query
  // that finds something or nothing.
  void drawer(const std::string& in, DrawerTab tab, Fill fill) {
    testing_support::TempDir dir;
    DrawerModels m(*services_, dir, DrawerModels::Search::ready, [] { return now; });
    m.settings->setClipboardEnabled(true);
    Expected expected{
        .said = {{"the tab shown", By::text(DrawerView::title(tab)).withRole(Role::button), L10n::t(Key::selected)}}};
    if (fill != Fill::empty) {
      m.files->refresh();
      for (const char* text : {"Groceries: milk, eggs", "회의실 예약 번호 4021", "https://example.com/a/long/link"})
        m.history->add(text, "Safari");
      m.favorites->add("pommelfield@example.com", "Work mail");
      m.clipboard->togglePin(m.clipboard->entries().back());
      for (const char* body : {"Groceries\nmilk, eggs", "Meeting notes", "회의 메모\n다음 주 화요일"})
        m.memoStore->create(body);
      const std::vector<Memo> memos = m.memoStore->memos();
      m.memos->togglePin(memos.front());
      m.memos->select(memos.back().id);
    }
    // One row chosen, another pinned.
    const auto& entries = m.clipboard->entries();
    const std::vector<std::size_t> shown = m.clipboard->visibleIndices("");
    std::optional<std::size_t> chosenEntry;
    for (std::size_t i = 0; i < shown.size() && !chosenEntry; ++i) {
      if (entries[shown[i]].pinned) continue;
      m.clipboard->setSelection(static_cast<int>(i));
      chosenEntry = shown[i];
    }
    const char* queries[] = {"", "", "Groceries", "zzzz"};
    m.tabs->select(tab);
    m.search->setQuery(tab == DrawerTab::files && fill == Fill::searching ? "report" : queries[static_cast<int>(fill)]);
    settle();

    if (fill == Fill::filled && tab == DrawerTab::clipboard) {
      expected.said.push_back({"the chosen row", By::identifier(ClipboardView::rowIdentifier(entries[*chosenEntry])),
                               L10n::t(Key::selected)});
      for (const ClipboardEntry& entry : entries)
        if (entry.pinned)
          expected.said.push_back(
              {"the pinned row", By::identifier(ClipboardView::rowIdentifier(entry)), L10n::t(Key::pinned)});
    }
    if (fill == Fill::filled && tab == DrawerTab::memos) {
      for (const Memo& memo : m.memoStore->memos()) {
        const bool chosen = memo.id == m.memos->selectedID();
        if (chosen || memo.pinned)
          expected.said.push_back({chosen ? "the memo in the editor" : "the pinned memo",
                                   By::identifier(MemosView::rowIdentifier(memo)),
                                   L10n::t(chosen ? Key::selected : Key::pinned)});
      }
    }

    const DrawerViewContext context{{[] { return now; }, "en_US", {}}, services_->workspace(), m.root};
    views::ViewHost host({DrawerView::width, DrawerView::height},
                         [content = m.content(), context] { return views::component<DrawerView>(content, context); });
    const char* fills[] = {"empty", "filled", "searching", "with no result"};
    const std::string name = "drawer, " + std::string(toRaw(tab)) + " tab " + fills[static_cast<int>(fill)] + in;
    if (fill == Fill::searching && tab == DrawerTab::files) {
      // The chosen result, by the file it offers to a drag.
      ASSERT_FALSE(m.search->results().empty());
      EXPECT_EQ(m.search->selection(), 0);
      for (const views::Node& row : host.findAll(By::role(Role::button)))
        if (row.dragFiles == std::vector<std::string>{m.search->results().front().path})
          expected.said.push_back({"the chosen result", By::path(row.path), L10n::t(Key::selected)});
      EXPECT_EQ(expected.said.size(), 2u) << "the tab and the chosen result";
    }
    look(name, host, expected);

    if (fill == Fill::filled && tab == DrawerTab::memos) {
      ASSERT_TRUE(host.chooseContextMenuItem(By::identifier(MemosView::rowIdentifier(m.memoStore->memos().front())),
                                             L10n::t(Key::memoDelete)));
      ASSERT_TRUE(host.find(By::role(Role::alert)));
      look("drawer, memo delete confirmation" + in, host);
    }
  }

  // ---- The status menu ---------------------------------------------------

  // Every section the menu can show: audio devices, the input method, the
  // tools with keep-awake running and focus dimming, a problem with its
  // ways out.
  static MenuState everySection(bool offerSetUp, StatusLine status) {
    ProMenuState pro{.keepAwakeMode = KeepAwakeMode::oneHour,
                     .keepAwakeRemaining = "59:00",
                     .windowNotice = "No window to arrange",
                     .focusEnabled = true,
                     .focusDim = 0.4,
                     .windowShortcuts = {{WindowAction::leftHalf, "⌃⌥←"}, {WindowAction::fill, "⌃⌥↩"}},
                     .keepAwakeAllowsDisplaySleep = true,
                     .keepAwakeAllowsLidSleep = true};
    return MenuState{
        .ime = IMEMenuState{.autoConvert = true,
                            .choices = {{"com.apple.keylayout.ABC", "ABC", true}},
                            .isCurrent = true,
                            .offerSetUp = offerSetUp},
        .engineEnabled = true,
        .status = status,
        .currentInputName = "ABC",
        .ruleLines = {"Right Command: ABC ⇄ 2-Set Korean"},
        .pro = pro,
        .audio = AudioState{.devices = {{"spk", "Speakers", true, false}, {"mic", "Microphone", false, true}},
                            .defaultOutputUID = "spk",
                            .defaultInputUID = "mic"},
    };
  }

  void statusMenu(const std::string& name, MenuState state) {
    const PreviewData::Models models = PreviewData::makeModels(context(), {});
    // The options section's rows are the ones the modules add, every one on.
    state.options = models.statusMenu->menuState().options;
    ASSERT_FALSE(state.options.empty());
    for (MenuOption& option : state.options) option.isOn = true;
    const auto controller =
        StatusItemController::create({models.statusMenu, services_->statusBar(), &services_->mainRunLoop(),
                                      &services_->mainQueue(), [state] { return MenuBuilder::items(state); }});
    platform::StatusBar::Control& bar = controlOf(*services_->statusBar());
    ASSERT_TRUE(bar.openMenu(*controller->statusItem()));
    const auto& items = controller->menu()->items();
    std::vector<platform::MenuItem> plain;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].view) {
        plain.push_back(items[i]);
        continue;
      }
      views::ViewHost* row = bar.row(*controller->statusItem(), i);
      ASSERT_TRUE(row);
      // The focus row's level slider is read by the checkbox's title beside it.
      Expected expected;
      if (row->find(By::text(L10n::t(Key::menuFocusToggle)).withRole(Role::toggle)))
        expected.named.push_back({"focus level slider", By::role(Role::slider), L10n::t(Key::menuFocusToggle)});
      look(name + ", row " + std::to_string(i), *row, expected);
    }
    look(name, plain);
    bar.closeMenu(*controller->statusItem());
  }

  // ---- Onboarding, What's New, the notice, the focus overlay -------------

  void onboarding(const std::string& in, OnboardingStep step) {
    const PreviewData::Models models = PreviewData::onboarding(context(), step);
    const auto& model = models.onboarding;
    views::ViewHost host({OnboardingView::width, OnboardingView::height},
                         [model] { return views::component<OnboardingView>(model, [] {}); });
    Expected expected;
    if (step == OnboardingStep::key)
      expected.said.push_back({"the key chosen",
                               By::text(L10n::keyName(ModifierKey::rightCommand)).withRole(Role::button),
                               L10n::t(Key::selected)});
    // The sources are read by the captions above their pickers.
    if (step == OnboardingStep::sources) {
      const auto pickers = host.findAll(By::role(Role::picker));
      EXPECT_EQ(pickers.size(), 2u);
      for (std::size_t i = 0; i < pickers.size() && i < 2; ++i)
        expected.named.push_back({i == 0 ? "first source picker" : "second source picker", By::path(pickers[i].path),
                                  L10n::t(i == 0 ? Key::addRuleSourceA : Key::addRuleSourceB)});
    }
    look("onboarding, step " + std::to_string(rawValue(step) + 1) + in, host, expected);
  }

  void whatsNew(const std::string& in, std::size_t lines) {
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < lines; ++i) notes.push_back(L10n::t(Key::whatsNewShow) + " " + std::to_string(i));
    const auto controller = WhatsNewWindowController::create(services_->windowServer());
    controller->show({{"1.4.0", notes}, {"1.3.0", {notes.front()}}});
    ASSERT_TRUE(controller->window());
    look("What's New, " + std::to_string(lines) + " lines" + in,
         controlOf(*services_->windowServer()).content(*controller->window()));
  }

  void notice(const std::string& in) {
    const auto notices = CutNoticeController::create(
        {services_->windowServer(), services_->screens(), services_->workspace(), &services_->mainRunLoop()});
    platform::WindowServer::Control& windows = controlOf(*services_->windowServer());
    const auto before = windows.windows();
    notices->show(L10n::t(Key::clipboardCopied));
    std::shared_ptr<platform::Window> panel;
    for (const auto& window : windows.windows())
      if (std::find(before.begin(), before.end(), window) == before.end()) panel = window;
    ASSERT_TRUE(panel);
    ASSERT_EQ(windows.content(*panel).texts(), std::vector<std::string>{L10n::t(Key::clipboardCopied)});
    look("notice" + in, windows.content(*panel));
  }

  // Drawn on a canvas: nothing in it takes clicks or is read.
  void focusOverlay(const std::string& in) {
    const auto front = controlOf(*services_->workspace()).setFrontmostApplication(platform::RunningApplication{});
    const auto app = controlOf(*services_->accessibility()).addApplication(front->processIdentifier);
    app->addWindow("Doc")->resizeTo({400, 300});
    const auto overlay = FocusOverlayController::create(
        {services_->windowServer(),
         services_->screens(),
         std::make_shared<AXWindows>(services_->workspace(), services_->accessibility(), services_->screens()),
         services_->workspace(),
         &services_->mainRunLoop(),
         &services_->mainQueue(),
         {14, 4, 0}});
    overlay->show(0.4);
    ASSERT_FALSE(overlay->windows().empty());
    for (const auto& window : overlay->windows())
      look("focus overlay" + in, controlOf(*services_->windowServer()).content(*window));
    overlay->hide();
  }

  // ---- The cat -----------------------------------------------------------

  void cat(const std::string& in) {
    cat_test::CatWorld world;
    world.make()->start();
    world.panel().setIgnoresMouseEvents(false);
    world.controller->setKeepingAwake(true);
    world.settle();
    look("cat's panel, drawn" + in, world.windows().content(world.panel()));

    // A sprite frame over the view's own drawing, as a sprite library
    // shows the cat.
    auto frame = std::make_shared<views::Bitmap>();
    frame->pixelWidth = 4;
    frame->pixelHeight = 4;
    frame->pixels.assign(16, 0xff806040);
    world.controller->petView()->setSprite(frame);
    world.controller->petView()->setNeedsDisplay();
    world.settle();
    look("cat's panel, with a sprite" + in, world.windows().content(world.panel()));

    std::optional<platform::Menu> menu;
    world.services.mainRunLoop().addTimer(
        0.5, false,
        [&] {
          menu = world.windows().contextMenu();
          world.windows().dismissContextMenu();
        },
        platform::RunLoop::commonModes);
    world.windows().rightMouseDown(world.panel(), {world.origin().x + 60, world.origin().y + 40});
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->items.empty());
    look("cat's menu" + in, menu->items);
  }
};

// Every window outside the settings window, in both languages: its buttons
// take clicks all over, no image or control is read without words, a
// control named by a text beside it reads as that text, and a choice shown
// by colour says so in words.
TEST_F(WindowChecksTest, EveryOtherWindowIsWhollyClickableAndSaysWhatItShows) {
  struct Window {
    const char* name;
    std::function<void(const std::string& in)> show;
  };
  std::vector<Window> windows;
  for (const DrawerTab tab : allDrawerTabs())
    for (const Fill fill : {Fill::empty, Fill::filled, Fill::searching, Fill::noResult})
      windows.push_back({"drawer", [this, tab, fill](const std::string& in) { drawer(in, tab, fill); }});
  windows.push_back({"status menu", [this](const std::string& in) {
                       statusMenu("status menu" + in, everySection(false, StatusLine::accessibilityMissing));
                     }});
  windows.push_back({"status menu, input method to set up", [this](const std::string& in) {
                       statusMenu("status menu, input method to set up" + in,
                                  everySection(true, StatusLine::permissionMissing));
                     }});
  for (const OnboardingStep step : allOnboardingSteps)
    windows.push_back({"onboarding", [this, step](const std::string& in) { onboarding(in, step); }});
  windows.push_back({"What's New", [this](const std::string& in) { whatsNew(in, 3); }});
  windows.push_back({"What's New, scrolling", [this](const std::string& in) { whatsNew(in, 20); }});
  windows.push_back({"notice", [this](const std::string& in) { notice(in); }});
  windows.push_back({"focus overlay", [this](const std::string& in) { focusOverlay(in); }});
  windows.push_back({"cat", [this](const std::string& in) { cat(in); }});

  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    const std::string in = " (" + std::string(toRaw(language)) + ")";
    for (const Window& window : windows) {
      SCOPED_TRACE(window.name + in);
      window.show(in);
    }
  }
}

}  // namespace
}  // namespace pommelbox::window_checks_tests
