// The Cat tab: its controls over the cat's settings, the motion note, the
// reset, the cat itself answering the switch, and pictures of the tab and of
// the settings window on it.

#include "PommelboxUI/Cat/CatPane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CatWorld.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Cat/CatFeature.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "Support/SettingsWindowFixture.h"
#include "Support/ViewGallery.h"

namespace pommelbox::cat_test {
namespace {

namespace views = platform::views;
using views::By;

// Every option the switch enables; all but resetPosition are toggles.
const char* const options[] = {"cat.showBadge", "cat.hourlyChime", "cat.hideDuringFocus", "cat.resetPosition"};

class CatPaneTest : public ::testing::Test {
 protected:
  // Switching the cat off makes each test start as on a first run.
  CatPaneTest() { world.settings->setEnabled(false); }

  std::unique_ptr<views::ViewHost> host(std::function<bool()> motionLimited = {}) {
    // The builder runs again on each rebuild, so later changes to settings or to the motion
    // function show up.
    return std::make_unique<views::ViewHost>(views::Size{640, 600}, [this, motionLimited] {
      return views::component<CatPane>(CatPane::Content{world.settings, [this] { ++resets; }, motionLimited});
    });
  }

  // Kept for the whole test, so labels and pictures are in English.
  L10n::Override english{L10nLanguage::en};
  CatWorld world;
  int resets = 0;
};

TEST_F(CatPaneTest, OnAFirstRunTheSwitchIsOffAndTheTickedOptionsAreDisabled) {
  const auto h = host();
  EXPECT_EQ(h->find(By::identifier("cat.enabled"))->isOn, false);
  for (const char* id : options) {
    const auto node = h->find(By::identifier(id));
    ASSERT_TRUE(node) << id;
    EXPECT_FALSE(node->isEnabled) << id;
    // The reset button has no on state; the toggles keep showing their defaults while disabled.
    if (std::string(id) != "cat.resetPosition") {
      EXPECT_EQ(node->isOn, true) << id;
    }
  }
  // A tap on the disabled reset button fails and does not run the callback.
  EXPECT_FALSE(h->tap(By::identifier("cat.resetPosition")));
  EXPECT_EQ(resets, 0);
}

TEST_F(CatPaneTest, TheSwitchStoresAtOnceAndEnablesTheOptions) {
  const auto h = host();
  ASSERT_TRUE(h->flip(By::identifier("cat.enabled")));
  // The flip is written to the standard defaults at once, with no settling.
  EXPECT_EQ(world.services.standardDefaults()->boolOnly(CatSettings::enabledKey), true);
  // The rebuild lets the options pick up the enabled state.
  h->rebuild();
  for (const char* id : options) EXPECT_TRUE(h->find(By::identifier(id))->isEnabled) << id;
  ASSERT_TRUE(h->flip(By::identifier("cat.hourlyChime")));
  // The chime was on by default, so the flip writes false.
  EXPECT_EQ(world.services.standardDefaults()->boolOnly(CatSettings::hourlyChimeKey), false);
  ASSERT_TRUE(h->tap(By::identifier("cat.resetPosition")));
  EXPECT_EQ(resets, 1);
}

TEST_F(CatPaneTest, TheMotionNoteLiesBetweenTheSwitchAndTheOptionsWhileMotionIsLimited) {
  bool limited = false;
  const auto h = host([&] { return limited; });
  EXPECT_FALSE(h->find(By::identifier("cat.motionNote")));
  limited = true;
  h->rebuild();
  const auto note = h->find(By::identifier("cat.motionNote"));
  ASSERT_TRUE(note);
  // The note's y lies between the switch and the first option, which puts it below the switch and
  // above the options.
  EXPECT_GT(note->frame.y, h->find(By::identifier("cat.enabled"))->frame.y);
  EXPECT_LT(note->frame.y, h->find(By::identifier("cat.showBadge"))->frame.y);
}

// Uses the world's real cat, with the reset routed through coordinator->resetPosition instead of a
// counter.
TEST_F(CatPaneTest, TheSwitchShowsTheCatAndResetGoesThroughTheCoordinator) {
  const auto cat = world.make();
  const auto pro = ProController::create(
      ProController::nullServices(world.services.standardDefaults(), world.services.mainRunLoop()));
  const auto coordinator = std::make_shared<CatCoordinator>(CatCoordinator::Dependencies{
      .cat = cat, .settings = world.settings, .pro = pro, .mainQueue = &world.services.mainQueue()});
  coordinator->start();
  views::ViewHost h({640, 600}, [&] {
    return views::component<CatPane>(
        CatPane::Content{world.settings, [coordinator] { coordinator->resetPosition(); }, {}});
  });
  // No panel exists until the cat has been switched on.
  EXPECT_FALSE(cat->panel());
  ASSERT_TRUE(h.flip(By::identifier("cat.enabled")));
  // settle lets the queued refresh reach the cat, which then makes and shows its panel.
  world.settle();
  ASSERT_TRUE(cat->panel());
  EXPECT_TRUE(cat->panel()->isVisible());
  // The panel is moved away first, so the reset has a visible effect on world.origin().
  cat->panel()->setFrameOrigin({40, 40});
  h.rebuild();
  ASSERT_TRUE(h.tap(By::identifier("cat.resetPosition")));
  EXPECT_EQ(world.origin(), (platform::ScreenPoint{1292, 8}));
  coordinator->stop();
}

TEST_F(CatPaneTest, PicturesOfTheTab) {
  const auto folder = gallery::outputFolder() / "Cat";
  std::filesystem::create_directories(folder);
  struct Look {
    const char* name;
    bool on;
    bool limited;
  };
  // Three looks in two schemes give six PNG files.
  for (const Look look : {Look{"cat-pane-first-run", false, false}, Look{"cat-pane-on", true, false},
                          Look{"cat-pane-motion-note", true, true}}) {
    world.settings->setEnabled(look.on);
    const auto h = host([limited = look.limited] { return limited; });
    for (const auto scheme : {views::ColorScheme::light, views::ColorScheme::dark}) {
      h->setColorScheme(scheme);
      const auto image = h->render(2);
      EXPECT_EQ(image.unknownGlyphs, 0);
      const auto png = image.png();
      ASSERT_TRUE(png);
      std::ofstream(
          folder / (std::string(look.name) + (scheme == views::ColorScheme::light ? "-light.png" : "-dark.png")),
          std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
  }
}

}  // namespace
}  // namespace pommelbox::cat_test

namespace pommelbox::models_test {
namespace {

using platform::views::By;

class CatTabTest : public AppModelsTest {
 protected:
  // started() runs first, and module<ProFeature>() is only read after it. The motion function goes
  // to the coordinator, not to the pane.
  void open(std::function<bool()> motionLimited = {}) {
    started();
    PaneTable panes;
    panes.add(CatFeature::pane(
        std::make_shared<CatCoordinator>(CatCoordinator::Dependencies{.cat = std::make_shared<NoCat>(),
                                                                      .settings = settings,
                                                                      .pro = module<ProFeature>().controller(),
                                                                      .mainQueue = &settingsWindow.mainQueue,
                                                                      .motionLimited = std::move(motionLimited)})));
    settingsWindow.open(settingsDependencies(std::move(panes)), CatFeature::catPane);
  }

  testing_support::SettingsWindowFixture settingsWindow;
  // Uses the machine's standard defaults, so the window and the test share these settings.
  std::shared_ptr<CatSettings> settings = std::make_shared<CatSettings>(machine.standardDefaults());
};

TEST_F(CatTabTest, TheWindowShowsTheModelsCatSettings) {
  open();
  // Flipping the switch in the window writes through to this same settings object.
  ASSERT_TRUE(settingsWindow.content().flip(By::identifier("cat.enabled")));
  EXPECT_TRUE(settings->enabled());
  settingsWindow.writePictures("Cat", "settings-cat", 1200);
}

// The tab asks the coordinator it was made over, each time it is built.
TEST_F(CatTabTest, TheTabAsksTheCoordinatorWhetherMotionIsLimited) {
  bool limited = true;
  open([&] { return limited; });
  EXPECT_TRUE(settingsWindow.content().find(By::identifier("cat.motionNote")));
  limited = false;
  // Without the rebuild, the note would still show from the first build.
  settingsWindow.content().rebuild();
  EXPECT_FALSE(settingsWindow.content().find(By::identifier("cat.motionNote")));
}

}  // namespace
}  // namespace pommelbox::models_test
