/*
 * Checks a status menu model that is assembled from independent parts. Each part may fill in the
 * menu snapshot and the menu bar state, add toggle rows, claim actions and list objects whose
 * change notices the model passes on. The fixture holds an English language override and a fresh
 * model for each test. Handlers append labels to `performed`, so a test can check which handler
 * ran and in what order. The tests cover routing each action to the one part that claims it,
 * refusing a part whole when it claims something twice, logging actions no part claims, and
 * relaying notices only while the model exists.
 */
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "Support/CapturedLog.h"

namespace pommelbox {
namespace {

// NOLINTNEXTLINE(misc-unused-using-decls): the symbol literals below use it, unseen by clang-tidy 14
using platform::views::operator""_symbol;

// An observable object with nothing added, used only to send objectWillChange notices into the
// model.
class Announcer final : public platform::ObservableObject {};

class StatusMenuModelTest : public ::testing::Test {
 protected:
  // Held for each test's lifetime so that localized text, such as the tooltips below, comes out in
  // English.
  L10n::Override english{L10nLanguage::en};
  std::shared_ptr<StatusMenuModel> model = StatusMenuModel::create();
  std::vector<std::string> performed;
};

TEST_F(StatusMenuModelTest, EveryPartFillsInItsOwnOfTheSnapshotAndTheButton) {
  EXPECT_EQ(model->menuState(), MenuState{}) << "no part: nothing filled in";
  model->add({.fill =
                  [](MenuState& s) {
                    s.engineEnabled = true;
                    s.currentInputName = "ABC";
                  },
              .menuBar =
                  [](MenuBarState& bar) {
                    bar.status = StatusLine::ok;
                    bar.sourceName = "ABC";
                    bar.sourceLabel = "A";
                  }});
  bool catOn = false;
  // The "bare" row sets only its id and title, so its symbol, rank and isOn take their defaults.
  model->add({.fill = [](MenuState& s) { s.pro = ProMenuState{.focusEnabled = true}; },
              .menuBar =
                  [](MenuBarState& bar) {
                    bar.indicators.focus = StatusIndicators::Focus{0.4, true};
                  },
              .toggles = {{.id = "cat",
                           .title = L10n::Key::menuCatUse,
                           .symbol = "pawprint.fill",
                           .rank = 40,
                           .isOn = [&catOn] { return catOn; }},
                          {.id = "bare", .title = L10n::Key::menuQuit}}});
  // A part with nothing set must add nothing to the snapshot or to the menu bar.
  model->add({});

  MenuState expected;
  expected.engineEnabled = true;
  expected.currentInputName = "ABC";
  expected.pro = ProMenuState{.focusEnabled = true};
  // Rows appear in the order their parts and toggles were added; the cat row reads false here
  // because catOn is still false, and the bare row leaves every field after the title at its
  // default.
  expected.options = {{"cat", L10n::Key::menuCatUse, "pawprint.fill", 40, false}, {"bare", L10n::Key::menuQuit}};
  EXPECT_EQ(model->menuState(), expected);
  // The flag changes after the part was added; option() returns the row's state as an optional,
  // and nullopt for an id that no row has.
  catOn = true;
  EXPECT_EQ(model->menuState().option("cat"), true) << "read at each snapshot";
  EXPECT_EQ(model->menuState().option("bare"), false) << "a row without isOn is off";
  EXPECT_EQ(model->menuState().option("dog"), std::nullopt);

  // The appearance is expected to combine the keyboard symbol, a single badge holding sourceLabel
  // "A", the focus indicator from the second part, and a tooltip built from those indicators and
  // sourceName "ABC".
  const StatusIndicators focus{std::nullopt, StatusIndicators::Focus{0.4, true}};
  EXPECT_EQ(model->statusItemAppearance(),
            (StatusItemAppearance{"keyboard"_symbol, StatusBadge::single("A"), focus, focus.tooltip("ABC")}));
}

// The tooltip names the source and what runs while all is well or paused;
// otherwise it says what is wrong.
TEST_F(StatusMenuModelTest, TheTooltipFollowsTheStatusLine) {
  StatusLine line = StatusLine::ok;
  // The closure holds `line` by reference, so each pass of the loop below changes the status seen
  // by the next statusItemAppearance() call without adding the part again.
  model->add({.menuBar = [&line](MenuBarState& bar) {
    bar.status = line;
    bar.sourceName = "ABC";
  }});
  const struct {
    StatusLine status;
    const char* tooltip;
  } cases[] = {
      {StatusLine::ok, "ABC"},
      {StatusLine::paused, "ABC"},
      {StatusLine::starting, "Starting…"},
      {StatusLine::permissionMissing, "Input Monitoring permission needed"},
      {StatusLine::tapDisabled, "The system stopped key detection"},
      {StatusLine::accessibilityMissing, "Shortcut rules need Accessibility permission"},
      {StatusLine::configProblem, "The rule file has a problem"},
  };
  for (const auto& c : cases) {
    line = c.status;
    // The cast puts the numeric status into the failure message so the failing case can be told
    // apart.
    EXPECT_EQ(model->statusItemAppearance().tooltip, c.tooltip) << static_cast<int>(c.status);
  }
}

TEST_F(StatusMenuModelTest, AnActionGoesToThePartThatClaimsIt) {
  // Each on<T>() registers one handler for one action type and returns the builder, so the calls
  // chain.
  model->add({.actions = MenuActions()
                             .on<MenuAction::SetFocusDim>([this](const MenuAction::SetFocusDim& dim) {
                               performed.push_back("tools " + std::to_string(dim.level));
                             })
                             .on<MenuAction::ToggleFocus>(
                                 [this](const MenuAction::ToggleFocus&) { performed.push_back("tools focus"); })});
  model->add({.actions = MenuActions().on<MenuAction::Quit>(
                  [this](const MenuAction::Quit&) { performed.push_back("windows quit"); })});

  // Quit reaches the second part even though it was added after the first; the handlers run in the
  // order the actions are performed.
  model->perform({MenuAction::Quit{}});
  model->perform({MenuAction::SetFocusDim{0.25}});
  model->perform({MenuAction::ToggleFocus{}});
  // std::to_string prints a double with six decimals, so a level of 0.25 becomes "0.250000".
  EXPECT_EQ(performed, (std::vector<std::string>{"windows quit", "tools 0.250000", "tools focus"}));
  // claimants() counts the parts that would carry out an action: 1 for the claimed Quit, 0 for a
  // toggle id that no row has.
  EXPECT_EQ(model->claimants({MenuAction::Quit{}}), 1u);
  EXPECT_EQ(model->claimants({MenuAction::ToggleOption{"cat"}}), 0u);
}

// A toggle row's action is carried out by the part that adds the row.
TEST_F(StatusMenuModelTest, AToggleRowsActionGoesToThePartThatAddsIt) {
  // A ToggleOption action carries a row id and is carried out by that row's toggle closure,
  // whichever part added the row.
  model->add({.toggles = {{.id = "cat", .toggle = [this] { performed.push_back("cat"); }}}});
  model->add({.toggles = {{.id = "login", .toggle = [this] { performed.push_back("login"); }}}});
  model->perform({MenuAction::ToggleOption{"login"}});
  model->perform({MenuAction::ToggleOption{"cat"}});
  EXPECT_EQ(performed, (std::vector<std::string>{"login", "cat"}));
  EXPECT_EQ(model->claimants({MenuAction::ToggleOption{"cat"}}), 1u);
  EXPECT_EQ(model->claimants({MenuAction::ToggleOption{"dog"}}), 0u);
}

// The part that would claim an action, or a toggle row, a second time is
// refused whole, and the message names what it claims.
TEST_F(StatusMenuModelTest, AnActionClaimedTwiceIsAFaultOfTheAssembly) {
  model->add({.actions = MenuActions().on<MenuAction::ToggleFocus>(
                  [this](const MenuAction::ToggleFocus&) { performed.push_back("first"); }),
              .toggles = {{.id = "cat", .toggle = [this] { performed.push_back("first cat"); }}}});
  // Returns the logic_error message from add(), or an empty string if the part was accepted.
  const auto refusal = [&](MenuPart part) -> std::string {
    try {
      model->add(std::move(part));
    } catch (const std::logic_error& error) {
      return error.what();
    }
    return "";
  };
  const std::string twice = "two parts of the status menu claim its action ";
  // This refused part also has a fill; because it is refused whole, engineEnabled stays false, as
  // checked below.
  EXPECT_EQ(refusal({.fill = [](MenuState& s) { s.engineEnabled = true; },
                     .actions = MenuActions().on<MenuAction::ToggleFocus>(
                         [this](const MenuAction::ToggleFocus&) { performed.push_back("second"); })}),
            twice + "toggleFocus");
  EXPECT_EQ(refusal({.fill = [](MenuState& s) { s.engineEnabled = true; },
                     .toggles = {{.id = "cat", .toggle = [this] { performed.push_back("second cat"); }}}}),
            twice + "toggleOption cat");
  // Two rows with the same id in a single part are refused as well, with the same message.
  EXPECT_EQ(refusal({.toggles = {{.id = "dog"}, {.id = "dog"}}}), twice + "toggleOption dog") << "within one part";
  EXPECT_FALSE(model->menuState().engineEnabled) << "the refused parts are not added";
  EXPECT_EQ(model->menuState().options.size(), 1u);
  // The handlers of the first part still carry out both actions after the refusals.
  model->perform({MenuAction::ToggleFocus{}});
  model->perform({MenuAction::ToggleOption{"cat"}});
  EXPECT_EQ(performed, (std::vector<std::string>{"first", "first cat"}));

  // MenuActions itself throws as soon as a second handler for the same action type is registered,
  // before any part is added.
  MenuActions actions;
  actions.on<MenuAction::Quit>([](const MenuAction::Quit&) {});
  EXPECT_THROW(actions.on<MenuAction::Quit>([](const MenuAction::Quit&) {}), std::logic_error);
}

TEST_F(StatusMenuModelTest, AnActionNoPartClaimsIsLoggedOnceAndDropped) {
  // Captures the "statusMenu" log records made during this test.
  testing_support::CapturedLog log("statusMenu");
  model->add({.fill = [](MenuState& s) { s.engineEnabled = true; },
              .actions = MenuActions().on<MenuAction::Quit>(
                  [this](const MenuAction::Quit&) { performed.push_back("quit"); })});
  const MenuState before = model->menuState();
  // Three identical unclaimed actions give a single record, so the total of three comes from cat,
  // dog and openFeedback.
  for (int i = 0; i < 3; ++i) model->perform({MenuAction::ToggleOption{"cat"}});
  model->perform({MenuAction::ToggleOption{"dog"}});
  model->perform({MenuAction::OpenFeedback{}});
  EXPECT_TRUE(performed.empty());
  EXPECT_EQ(model->menuState(), before) << "a feature the app lacks shows nothing and changes nothing";
  // ASSERT rather than EXPECT, so records()[0] is only read when the records exist.
  ASSERT_EQ(log.records().size(), 3u) << log.text();
  EXPECT_EQ(log.records()[0].level, platform::LogLevel::fault);
  EXPECT_EQ(log.count("no part of the status menu carries out its action toggleOption cat"), 1u) << log.text();
  EXPECT_EQ(log.count("no part of the status menu carries out its action toggleOption dog"), 1u) << log.text();
  EXPECT_EQ(log.count("no part of the status menu carries out its action openFeedback"), 1u) << log.text();
}

TEST_F(StatusMenuModelTest, RelaysWhatThePartsObserveSynchronouslyAndEachTime) {
  const auto first = std::make_shared<Announcer>();
  const auto second = std::make_shared<Announcer>();
  model->add({.observed = {first}});
  // A null entry in the observed list must be skipped without failing the add or the relaying.
  model->add({.observed = {second, nullptr}});
  int changes = 0;
  // The handler counts notices coming from the model; the token is kept until the end of the test.
  const auto token = model->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  first->objectWillChange().send();
  first->objectWillChange().send();
  second->objectWillChange().send();
  // Each send is counted right away, and repeated sends from one source are not merged: three
  // sends give three changes.
  EXPECT_EQ(changes, 3);

  // The relays go with the model: nothing more reaches its observers.
  model.reset();
  // The token is still held here, so the count stays at 3 only because the model and its relays
  // are gone.
  first->objectWillChange().send();
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace pommelbox
