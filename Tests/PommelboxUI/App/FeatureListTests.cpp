// The assembly's rules, kept by the code that assembles the app rather than
// by the order its list is written in: the windows end the list and are
// made over every module before them, a pane is registered once, and every
// part a module fills in another's pane or window is shown there. A breach
// fails the assembly, naming what breaks the rule.

#include "PommelboxUI/App/FeatureList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Drawer/DrawerFeature.h"
#include "PommelboxUI/Features/FeatureMachine.h"
#include "PommelboxUI/Keyboard/KeyboardPane.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "Support/Thrown.h"

namespace pommelbox::feature_list_tests {

using testing_support::failure;
namespace {

// A module the list does not have, bringing what the test gives it.
class Stray final : public AppFeature {
 public:
  std::string_view name() const override { return "stray"; }
  void addPaneParts(PaneParts& parts) const override {
    if (fill) fill(parts);
  }
  PaneTable panes(const PaneParts& /*parts*/) const override { return registered; }

  std::function<void(PaneParts&)> fill;
  PaneTable registered;
};

PaneRegistration emptyPane(SettingsPane pane) {
  return {pane, [](const SettingsServices&) { return platform::views::EmptyView(); }};
}

// A slot no pane or window offers.
constexpr PaneSlot<platform::views::View> nowhere{"test.nowhere"};

class FeatureListTest : public ::testing::Test {
 protected:
  // The app's modules over a machine of their own, `stray` first of all.
  std::string assembledAfter(std::shared_ptr<Stray> stray) {
    machine.reset();
    machine = std::make_unique<testing_support::FeatureMachine>();
    machine->services.add(std::move(stray));
    return failure([this] { addFeatures(machine->services); });
  }

  std::unique_ptr<testing_support::FeatureMachine> machine = std::make_unique<testing_support::FeatureMachine>();
};

// Wherever a module stands in the list, the windows see its panes.
TEST_F(FeatureListTest, TheWindowsEndTheListOverEveryModulesPanes) {
  const SettingsPane own{.id = "stray", .group = SettingsGroup::tools};
  const auto stray = std::make_shared<Stray>();
  stray->registered = {emptyPane(own)};
  ASSERT_EQ(assembledAfter(stray), "");
  const AppFeatureList& features = machine->services.features();
  const auto windows = std::dynamic_pointer_cast<AppWindowsFeature>(features.back());
  ASSERT_TRUE(windows) << "the list ends with the windows";
  const std::vector<SettingsPane> listed = windows->settingsWindow()->panes();
  EXPECT_EQ(listed, panesIn(panesOf(features, panePartsOf(features))));
  EXPECT_NE(std::ranges::find(listed, own), listed.end());
}

TEST_F(FeatureListTest, AModuleAddedAfterTheWindowsIsRefused) {
  addFeatures(machine->services);
  const AppFeatureList built = machine->services.features();
  EXPECT_EQ(failure([this] { machine->services.add(std::make_shared<Stray>()); }),
            "the module stray comes after appWindows, which ends the list: that one is built over the modules before "
            "it and would leave this one out");
  EXPECT_EQ(machine->services.features(), built);
}

TEST_F(FeatureListTest, EachBreachOfTheRulesFailsTheAssemblyNamingIt) {
  const struct {
    const char* breach;
    std::function<void(Stray&)> make;
    std::string failure;
  } cases[] = {
      {"a pane another module registers", [](Stray& s) { s.registered = {emptyPane(DrawerFeature::drawerPane)}; },
       "the settings pane drawer is registered twice"},
      {"a pane of the windows' own", [](Stray& s) { s.registered = {emptyPane(AppWindowsFeature::generalPane)}; },
       "the settings pane general is registered twice"},
      {"a part for a slot nothing offers",
       [](Stray& s) {
         s.fill = [](PaneParts& parts) { parts.fill(nowhere, [] { return platform::views::EmptyView(); }); };
       },
       "no pane or window takes the part filled for test.nowhere"},
      {"a part for a slot another module fills",
       [](Stray& s) {
         s.fill = [](PaneParts& parts) {
           parts.fill(KeyboardPaneSlots::functionKeysCard, [] { return platform::views::EmptyView(); });
         };
       },
       "two modules fill the slot keyboard.functionKeys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.breach);
    const auto stray = std::make_shared<Stray>();
    c.make(*stray);
    EXPECT_EQ(assembledAfter(stray), c.failure);
  }
}

}  // namespace
}  // namespace pommelbox::feature_list_tests
