/*
 * Renders cat views offscreen for the test gallery. writeStrip lays out labelled cells side by
 * side, draws the strip once in the light scheme and once in the dark, and writes each as a PNG
 * under the gallery's Cat folder. render draws a single view at 1x and hands back the image for
 * tests to inspect.
 */
#include "CatGallery.h"

#include <filesystem>
#include <fstream>

#include "Platform/Views/Views.h"
#include "Support/ViewGallery.h"

namespace pommelbox::cat_test {

namespace views = platform::views;

bool writeStrip(const std::string& name, const std::vector<GalleryCell>& cells) {
  using namespace views;
  std::vector<View> columns;
  // Width starts at 16 and grows by each cell's width plus 16, so two cells 100 wide give 16 + 116
  // + 116 = 248. Height tracks the tallest cell.
  double width = 16, height = 0;
  for (const GalleryCell& cell : cells) {
    columns.push_back(VStack(HAlign::center, 6,
                             {cell.view.frame(cell.size.width, cell.size.height),
                              Text(cell.label).font(TextStyle::caption).foreground(Color::secondaryLabel)}));
    width += cell.size.width + 16;
    height = std::max(height, cell.size.height);
  }
  // The extra 44 points, added to the tallest picture, leave room for the caption line and
  // padding.
  const Size size{width, height + 44};
  const View strip = HStack(VAlign::bottom, 16, std::move(columns))
                         .padding(8)
                         .frame(size.width, size.height)
                         .background(Color::windowBackground);
  const auto folder = gallery::outputFolder() / "Cat";
  std::filesystem::create_directories(folder);
  bool ok = true;
  for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
    const auto image = renderOffscreen(strip, size, scheme, 2);
    // Unknown glyphs do not stop the files being written; they only make the answer false.
    if (!image || image->unknownGlyphs != 0) ok = false;
    const auto png = image ? image->png() : std::nullopt;
    // A missing image or PNG ends the call at once with false, so the dark file may never be
    // written.
    if (!png) return false;
    std::ofstream(folder / (name + (scheme == ColorScheme::light ? "-light.png" : "-dark.png")), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
  return ok;
}

views::RenderedImage render(const views::View& view, views::Size size, views::ColorScheme scheme) {
  return *views::renderOffscreen(view, size, scheme, 1);
}

}  // namespace pommelbox::cat_test
