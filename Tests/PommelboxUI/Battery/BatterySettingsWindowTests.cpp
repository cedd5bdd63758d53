// The Battery tab as the settings window shows it: built from the battery
// module's monitor, and a picture of the whole window on it.

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/Battery/BatteryFeature.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "Support/SettingsWindowFixture.h"

namespace pommelbox::models_test {
namespace {

using platform::views::By;

class BatteryTabTest : public AppModelsTest {
 protected:
  void open(std::shared_ptr<BatteryMonitor> battery) {
    started();
    // Without a monitor, an app without the battery's pane.
    if (battery)
      settingsWindow.open(settingsDependencies({BatteryFeature::pane(std::move(battery))}),
                          BatteryFeature::batteryPane);
    else
      settingsWindow.open(settingsDependencies({}, {BatteryFeature::batteryPane}), BatteryFeature::batteryPane);
  }
  platform::views::ViewHost& content() { return settingsWindow.content(); }

  testing_support::SettingsWindowFixture settingsWindow;
};

TEST_F(BatteryTabTest, TheTabShowsTheModelsMonitorAndReadsOnOpening) {
  const auto battery = BatteryMonitor::ephemeral(settingsWindow.mainQueue);
  open(battery);
  EXPECT_TRUE(content().find(By::text("Low battery alerts")));
  settingsWindow.settle();
  EXPECT_TRUE(battery->lastChecked()) << "opening the tab read the batteries";
  EXPECT_TRUE(content().find(By::text("No batteries found.")));
}

TEST_F(BatteryTabTest, WithoutAMonitorTheTabIsEmpty) {
  open(nullptr);
  EXPECT_FALSE(content().find(By::text("Low battery alerts")));
}

TEST_F(BatteryTabTest, PictureOfTheWindowOnTheTab) {
  open(BatteryMonitor::ephemeral(settingsWindow.mainQueue));
  settingsWindow.settle();
  settingsWindow.writePictures("Battery", "settings-battery");
}

}  // namespace
}  // namespace pommelbox::models_test
