#pragma once
// Pictures of panes and windows for people to look at, written light and
// dark under the build folder's view gallery as "<name>-light.png" and
// "<name>-dark.png".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Platform/Views/ViewHost.h"
#include "Support/ViewGallery.h"

namespace pommelbox::shots {

inline void writePng(const std::filesystem::path& file, const platform::views::RenderedImage& image) {
  EXPECT_EQ(image.unknownGlyphs, 0) << file;
  const auto png = image.png();
  ASSERT_TRUE(png) << file;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Lays `view` out at `size` in a host of each appearance, lets `prepare`
// use it as a user would (open a disclosure group), and saves what it shows.
inline void save(const std::string& folder, const std::string& name,
                 const std::function<platform::views::View()>& view, platform::views::Size size,
                 const std::function<void(platform::views::ViewHost&)>& prepare = {}) {
  for (const auto scheme : {platform::views::ColorScheme::light, platform::views::ColorScheme::dark}) {
    platform::views::ViewHost host(size, view, scheme);
    if (prepare) prepare(host);
    const bool light = scheme == platform::views::ColorScheme::light;
    writePng(gallery::outputFolder() / folder / (name + (light ? "-light.png" : "-dark.png")), host.render(2));
  }
}

}  // namespace pommelbox::shots
