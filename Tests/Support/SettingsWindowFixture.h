#pragma once
// The settings window on a simulated window server (WindowServerFixture.h),
// for the tests of what the window shows. open()
// makes the window over the dependencies given (their server,
// notifications and queue filled in here) and shows it; writePictures()
// draws the whole window, light and dark, into a folder of the view
// gallery. A test's fixture holds one beside its models:
//
//   testing_support::SettingsWindowFixture window;
//   window.open(dependencies, BatteryFeature::batteryPane);
//   EXPECT_TRUE(window.content().find(By::text("Low battery alerts")));
//   window.writePictures("Battery", "settings-battery");
//
// Only the UI's tests include it: it uses the settings window of the app.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/Battery/BatteryFeature.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "Support/ViewGallery.h"
#include "Support/WindowServerFixture.h"

namespace testing_support {

class SettingsWindowFixture : public WindowServerFixture {
 public:
  // The window over `dependencies`, on this fixture's server; shown at
  // `pane`, or not yet shown when none is given.
  void open(pommelbox::SettingsWindowController::Dependencies dependencies,
            std::optional<pommelbox::SettingsPane> pane = std::nullopt) {
    dependencies.windows = windows;
    dependencies.notifications = notifications;
    dependencies.mainQueue = &mainQueue;
    controller = pommelbox::SettingsWindowController::create(std::move(dependencies));
    if (pane) controller->show(*pane);
  }

  // What the window shows; it must have been shown.
  platform::views::ViewHost& content() { return control().content(*controller->window()); }

  // The window drawn at twice its size, light and dark, as
  // "<name>-light.png" and "<name>-dark.png" in the gallery's `folder`:
  // 1880 pixels wide, `pixelHeight` high when one is given, and every glyph
  // known.
  void writePictures(const std::string& folder, const std::string& name,
                     std::optional<int> pixelHeight = std::nullopt) {
    const std::filesystem::path out = gallery::outputFolder() / folder;
    std::filesystem::create_directories(out);
    for (const auto scheme : {platform::views::ColorScheme::light, platform::views::ColorScheme::dark}) {
      control().setColorScheme(scheme);
      const auto image = control().render(*controller->window(), 2);
      EXPECT_EQ(image.pixelWidth, 1880) << name;
      if (pixelHeight) {
        EXPECT_EQ(image.pixelHeight, *pixelHeight) << name;
      }
      EXPECT_EQ(image.unknownGlyphs, 0) << name;
      const auto png = image.png();
      ASSERT_TRUE(png) << name;
      const std::string file = name + (scheme == platform::views::ColorScheme::light ? "-light.png" : "-dark.png");
      std::ofstream(out / file, std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
  }

  std::shared_ptr<pommelbox::SettingsWindowController> controller;
};

}  // namespace testing_support
