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

class Announcer final : public platform::ObservableObject {};

class StatusMenuModelTest : public ::testing::Test {
 protected:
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
  model->add({.fill = [](MenuState& s) { s.catEnabled = true; },
              .menuBar =
                  [](MenuBarState& bar) {
                    bar.indicators.focus = StatusIndicators::Focus{0.4, true};
                  }});
  model->add({});

  MenuState expected;
  expected.engineEnabled = true;
  expected.currentInputName = "ABC";
  expected.catEnabled = true;
  EXPECT_EQ(model->menuState(), expected);

  const StatusIndicators focus{std::nullopt, StatusIndicators::Focus{0.4, true}};
  EXPECT_EQ(model->statusItemAppearance(),
            (StatusItemAppearance{"keyboard"_symbol, StatusBadge::single("A"), focus, focus.tooltip("ABC")}));
}

// The tooltip names the source and what runs while all is well or paused;
// otherwise it says what is wrong.
TEST_F(StatusMenuModelTest, TheTooltipFollowsTheStatusLine) {
  StatusLine line = StatusLine::ok;
  model->add({.menuBar = [&line](MenuBarState& bar) {
    bar.status = line;
    bar.sourceName = "ABC";
  }});
  for (const StatusLine status : {StatusLine::ok, StatusLine::paused, StatusLine::starting,
                                  StatusLine::permissionMissing, StatusLine::configProblem}) {
    line = status;
    const bool named = status == StatusLine::ok || status == StatusLine::paused;
    EXPECT_EQ(model->statusItemAppearance().tooltip, named ? "ABC" : MenuBuilder::statusTitle(status))
        << static_cast<int>(status);
  }
}

TEST_F(StatusMenuModelTest, AnActionGoesToThePartThatClaimsIt) {
  model->add({.actions = MenuActions()
                             .on<MenuAction::SetFocusDim>([this](const MenuAction::SetFocusDim& dim) {
                               performed.push_back("tools " + std::to_string(dim.level));
                             })
                             .on<MenuAction::ToggleFocus>(
                                 [this](const MenuAction::ToggleFocus&) { performed.push_back("tools focus"); })});
  model->add({.actions = MenuActions().on<MenuAction::Quit>(
                  [this](const MenuAction::Quit&) { performed.push_back("windows quit"); })});

  model->perform({MenuAction::Quit{}});
  model->perform({MenuAction::SetFocusDim{0.25}});
  model->perform({MenuAction::ToggleFocus{}});
  EXPECT_EQ(performed, (std::vector<std::string>{"windows quit", "tools 0.250000", "tools focus"}));
  EXPECT_EQ(model->claimants({MenuAction::Quit{}}), 1u);
  EXPECT_EQ(model->claimants({MenuAction::ToggleCat{}}), 0u);
}

TEST_F(StatusMenuModelTest, AnActionClaimedTwiceIsAFaultOfTheAssembly) {
  model->add({.actions = MenuActions().on<MenuAction::ToggleCat>(
                  [this](const MenuAction::ToggleCat&) { performed.push_back("first"); })});
  EXPECT_THROW(model->add({.fill = [](MenuState& s) { s.catEnabled = true; },
                           .actions = MenuActions().on<MenuAction::ToggleCat>(
                               [this](const MenuAction::ToggleCat&) { performed.push_back("second"); })}),
               std::logic_error);
  EXPECT_FALSE(model->menuState().catEnabled) << "the refused part is not added";
  model->perform({MenuAction::ToggleCat{}});
  EXPECT_EQ(performed, std::vector<std::string>{"first"});

  MenuActions twice;
  twice.on<MenuAction::Quit>([](const MenuAction::Quit&) {});
  EXPECT_THROW(twice.on<MenuAction::Quit>([](const MenuAction::Quit&) {}), std::logic_error);
}

TEST_F(StatusMenuModelTest, AnActionNoPartClaimsIsLoggedOnceAndDropped) {
  testing_support::CapturedLog log("statusMenu");
  model->add({.actions = MenuActions().on<MenuAction::Quit>(
                  [this](const MenuAction::Quit&) { performed.push_back("quit"); })});
  for (int i = 0; i < 3; ++i) model->perform({MenuAction::ToggleCat{}});
  model->perform({MenuAction::OpenFeedback{}});
  EXPECT_TRUE(performed.empty());
  ASSERT_EQ(log.records().size(), 2u) << log.text();
  EXPECT_EQ(log.records()[0].level, platform::LogLevel::fault);
  EXPECT_EQ(log.count("no part of the status menu carries out"), 2u);
}

TEST_F(StatusMenuModelTest, RelaysWhatThePartsObserveSynchronouslyAndEachTime) {
  const auto first = std::make_shared<Announcer>();
  const auto second = std::make_shared<Announcer>();
  model->add({.observed = {first}});
  model->add({.observed = {second, nullptr}});
  int changes = 0;
  const auto token = model->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  first->objectWillChange().send();
  first->objectWillChange().send();
  second->objectWillChange().send();
  EXPECT_EQ(changes, 3);

  model.reset();
  EXPECT_NO_FATAL_FAILURE(first->objectWillChange().send());
}

}  // namespace
}  // namespace pommelbox
