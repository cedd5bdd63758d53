#pragma once
// The render tool's sheet of the menu-bar pill in eight states, each drawn
// by the status item's own pill renderer at four times its size, with a
// caption in Korean beside it. The captions are shown as written, whatever
// the interface language.

#include <string>
#include <vector>

#include "Platform/Views/DrawnImage.h"
#include "Platform/Views/View.h"

namespace pommelbox::MenuBarPreview {

struct Row {
  std::string caption;
  platform::views::DrawnImage image;
};

// The eight rows, in order, drawn anew at each call.
std::vector<Row> rows();
// The sheet: the rows top-left, 814 points high with its padding.
platform::views::View view();

}  // namespace pommelbox::MenuBarPreview
