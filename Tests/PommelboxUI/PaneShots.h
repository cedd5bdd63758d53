#pragma once
// Pictures of settings views for people to look at: what a host shows,
// light and dark, written as "<name>-light.png" and "<name>-dark.png" under
// the view gallery's folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Views/ViewHost.h"
#include "Support/ViewGallery.h"

namespace pommelbox::pane_shots {

// Renders the host at twice its size in both appearances; fails the test when
// a picture cannot be made. Leaves the host in the light appearance.
inline void write(platform::views::ViewHost& host, const std::string& folder, const std::string& name) {
  using platform::views::ColorScheme;
  const std::filesystem::path dir = gallery::outputFolder() / folder;
  std::filesystem::create_directories(dir);
  for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
    host.setColorScheme(scheme);
    const auto png = host.render(2).png();
    ASSERT_TRUE(png) << name;
    const std::string suffix = scheme == ColorScheme::dark ? "-dark.png" : "-light.png";
    std::ofstream(dir / (name + suffix), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
  host.setColorScheme(ColorScheme::light);
}

}  // namespace pommelbox::pane_shots
