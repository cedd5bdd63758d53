#pragma once
// Pictures of the cat for people to look at, under the build folder's
// ViewGallery/Cat, in light and dark.

#include <string>
#include <vector>

#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/View.h"

namespace pommelbox::cat_test {

struct GalleryCell {
  std::string label;
  platform::views::View view;
  platform::views::Size size;
};

// A strip of cells left to right, each labelled under its picture, drawn
// at 2x into "<name>-light.png" and "<name>-dark.png". Answers whether
// both were written and every glyph was drawable.
bool writeStrip(const std::string& name, const std::vector<GalleryCell>& cells);

// A view drawn at 1x on a transparent ground.
platform::views::RenderedImage render(const platform::views::View& view, platform::views::Size size,
                                      platform::views::ColorScheme scheme = platform::views::ColorScheme::light);

}  // namespace pommelbox::cat_test
