// The Audio pane and the output hot-key card through ViewHost, and their
// pictures.

#include "PommelboxUI/Audio/AudioPane.h"

#include <gtest/gtest.h>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Audio/AudioMachine.h"
#include "PommelboxUI/Audio/AudioProfileController.h"
#include "PommelboxUI/Audio/AudioShortcutCard.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using namespace audio_test;

class AudioPaneTest : public ::testing::Test, protected AudioMachine {
 protected:
  // Headphones is output-only, Dock input-only and Headset both. The menus below follow from this:
  // every device can be a trigger, but only Headphones and Headset can be outputs.
  AudioPaneTest() {
    output("phones", "Headphones");
    input("dock", "Dock");
    control().addDevice({"headset", "Headset", {2}, {1}});
  }
  ViewHost& host() {
    // Each call makes a new host. Its builder reads `shown` at every rebuild, so clearing the flag
    // swaps the pane for an empty view.
    view = std::make_unique<ViewHost>(Size{720, 900}, [this] { return shown ? AudioPane(profiles) : EmptyView(); });
    view->texts();
    return *view;
  }
  Node add() { return *view->find(By::text("Add").withRole(Role::button)); }

  std::shared_ptr<AudioProfileController> profiles = AudioProfileController::create({service, std::nullopt, notices});
  std::unique_ptr<ViewHost> view;
  bool shown = true;
};

TEST_F(AudioPaneTest, TheFormBuildsAProfileAndResetsAllButTheVolume) {
  host();
  EXPECT_EQ(view->find(By::identifier("audio.trigger"))->selection, "Choose a device");
  EXPECT_EQ(view->find(By::identifier("audio.output"))->selection, "Keep");
  EXPECT_EQ(view->find(By::identifier("audio.trigger"))->options,
            (std::vector<std::string>{"Choose a device", "Headphones", "Dock", "Headset"}));
  EXPECT_EQ(view->find(By::identifier("audio.output"))->options,
            (std::vector<std::string>{"Keep", "Headphones", "Headset"}));
  EXPECT_FALSE(view->find(By::identifier("audio.volume")));
  // Add stays disabled until the profile would change something: a trigger alone is not enough.
  EXPECT_FALSE(add().isEnabled);

  EXPECT_TRUE(view->choose(By::identifier("audio.trigger"), "Dock"));
  EXPECT_FALSE(add().isEnabled) << "a trigger alone does nothing";
  // Turning on the volume switch brings up the slider, which starts at 50%.
  EXPECT_TRUE(view->setOn(By::identifier("audio.setsVolume"), true));
  EXPECT_TRUE(add().isEnabled);
  EXPECT_TRUE(view->find(By::text("50%")));
  EXPECT_TRUE(view->choose(By::identifier("audio.output"), "Headphones"));
  EXPECT_TRUE(view->slide(By::identifier("audio.volume"), 35));
  EXPECT_TRUE(view->tap(By::text("Add").withRole(Role::button)));

  ASSERT_EQ(profiles->profiles().size(), 1u);
  const AudioProfile& made = profiles->profiles()[0];
  EXPECT_EQ(made.triggerName, "Dock");
  EXPECT_EQ(made.outputName, "Headphones");
  // The input menu was left at Keep, so no input UID is stored.
  EXPECT_FALSE(made.inputUID);
  EXPECT_EQ(made.volume, 35);
  EXPECT_TRUE(view->find(By::text("Output: Headphones \u00B7 Input: Keep \u00B7 Volume: 35%")));
  // After Add, the form resets the trigger and the volume switch, but the slider keeps 35 for the
  // next profile.
  EXPECT_EQ(view->find(By::identifier("audio.trigger"))->selection, "Choose a device");
  EXPECT_FALSE(view->find(By::identifier("audio.volume")));
  view->setOn(By::identifier("audio.setsVolume"), true);
  EXPECT_TRUE(view->find(By::text("35%"))) << "the volume is kept";

  EXPECT_TRUE(view->tap(By::text("Remove")));
  EXPECT_TRUE(profiles->profiles().empty());
}

TEST_F(AudioPaneTest, TheSnapshotIsTakenOnlyWhenThePaneComesOnScreen) {
  host();
  // A device appears while the pane is on screen. settle delivers the change, yet a rebuild still
  // offers 4 triggers, because the list is the snapshot taken when the pane came on screen. Hiding
  // the pane and showing it again takes a new snapshot, giving 5.
  input("mic", "New Mic");
  settle();
  view->rebuild();
  EXPECT_EQ(view->find(By::identifier("audio.trigger"))->options.size(), 4u);
  shown = false;
  view->rebuild();
  view->texts();
  shown = true;
  view->rebuild();
  view->texts();
  EXPECT_EQ(view->find(By::identifier("audio.trigger"))->options.size(), 5u);
}

TEST_F(AudioPaneTest, Pictures) {
  host();
  pane_shots::write(*view, "Audio", "pane-empty");
  profiles->add(
      AudioProfile(platform::Uuid::random(), "dock", "Dock", "phones", "Headphones", std::nullopt, std::nullopt, 35));
  profiles->add(
      AudioProfile(platform::Uuid::random(), "headset", "Headset", std::nullopt, std::nullopt, "headset", "Headset"));
  view->choose(By::identifier("audio.trigger"), "Dock");
  view->setOn(By::identifier("audio.setsVolume"), true);
  view->texts();
  pane_shots::write(*view, "Audio", "pane-two-profiles-form-with-volume");

  // With NoHotKeys, enabling the shortcut fails to register, so the card shows the error text
  // captured below.
  const auto shortcut = AudioShortcutController::create({service, std::make_shared<NoHotKeys>(), notices, defaults});
  // The card's other two arguments are left null.
  ViewHost off({640, 260}, [&] { return AudioShortcutCard({shortcut, nullptr, nullptr}); });
  off.texts();
  pane_shots::write(off, "Audio", "hotkey-card-off");
  shortcut->setEnabled(true);
  off.texts();
  EXPECT_TRUE(off.find(By::text("This shortcut could not be registered. Another app may be using it.")));
  pane_shots::write(off, "Audio", "hotkey-card-failing");
}

}  // namespace
}  // namespace pommelbox
