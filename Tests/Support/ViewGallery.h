#pragma once
// A page of every element the view layer offers, for the pixel tests and for
// looking at (written under the build folder).

#include <filesystem>

#include "Platform/Views/Views.h"

namespace gallery {

// "ViewGallery" in the build folder, wherever the test runs from.
std::filesystem::path outputFolder();

// Model values the gallery's controls bind to.
struct Model {
  bool wifi = true;
  bool sound = false;
  std::string language = "ko";
  int layout = 1;
  std::string mode = "auto";
  double level = 0.4;
  int count = 3;
  std::string name = "Pommel";
  std::string notes = "첫 줄\nsecond line";
};

platform::views::View page(Model& model);
// The page with an alert up over it.
platform::views::View pageWithAlert(Model& model);
// The page with a sheet hanging over it.
platform::views::View pageWithSheet(Model& model);

// Every symbol of the table with its name: at text size beside a word, as a
// sidebar or a button shows it, and large, as a card's header does. On the
// window's background; sized by symbolTableSize().
platform::views::View symbolTable();
platform::views::Size symbolTableSize();

}  // namespace gallery
