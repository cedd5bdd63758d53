// The Battery tab as the settings window shows it: built from the battery
// module's monitor, and a picture of the whole window on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/App/BatteryFeature.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "Support/ViewGallery.h"

namespace pommelbox::models_test {
namespace {

using platform::views::By;

class BatteryTabTest : public AppModelsTest {
 protected:
  void open(std::shared_ptr<BatteryMonitor> battery) {
    started();
    PaneTable panes = modelPanes();
    if (battery) panes.push_back(BatteryFeature::pane(std::move(battery)));
    controller =
        SettingsWindowController::create(settingsDependencies(windows, &notifications, &mainQueue, std::move(panes)));
    controller->show(SettingsPane::battery);
  }
  platform::WindowServer::Control& control() { return platform::controlOf(*windows); }
  platform::views::ViewHost& content() { return control().content(*controller->window()); }

  platform::ManualClock clock{1000};
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"main", loop};
  platform::NotificationCenter notifications;
  std::shared_ptr<platform::WindowServer> windows =
      std::make_shared<platform::WindowServer>(loop, &notifications, std::make_shared<platform::Screens>());
  std::shared_ptr<SettingsWindowController> controller;
};

TEST_F(BatteryTabTest, TheTabShowsTheModelsMonitorAndReadsOnOpening) {
  const auto battery = BatteryMonitor::ephemeral(mainQueue);
  open(battery);
  EXPECT_TRUE(content().find(By::text("Low battery alerts")));
  loop.runPending();
  EXPECT_TRUE(battery->lastChecked()) << "opening the tab read the batteries";
  EXPECT_TRUE(content().find(By::text("No batteries found.")));
}

TEST_F(BatteryTabTest, WithoutAMonitorTheTabIsEmpty) {
  open(nullptr);
  EXPECT_FALSE(content().find(By::text("Low battery alerts")));
}

TEST_F(BatteryTabTest, PictureOfTheWindowOnTheTab) {
  open(BatteryMonitor::ephemeral(mainQueue));
  loop.runPending();
  const auto folder = gallery::outputFolder() / "Battery";
  std::filesystem::create_directories(folder);
  for (const auto scheme : {platform::views::ColorScheme::light, platform::views::ColorScheme::dark}) {
    control().setColorScheme(scheme);
    const auto image = control().render(*controller->window(), 2);
    EXPECT_EQ(image.pixelWidth, 1880);
    EXPECT_EQ(image.unknownGlyphs, 0);
    const auto png = image.png();
    ASSERT_TRUE(png);
    const std::string name =
        std::string("settings-battery") + (scheme == platform::views::ColorScheme::light ? "-light.png" : "-dark.png");
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
}

}  // namespace
}  // namespace pommelbox::models_test
