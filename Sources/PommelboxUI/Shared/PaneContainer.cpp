#include "PommelboxUI/Shared/PaneContainer.h"

namespace pommelbox {

// Stacks the header first (title and optional subtitle, 4 points apart), then each content view,
// 20 points apart, inside a 28-point padding.
views::View PaneContainer(std::string title, std::optional<std::string> subtitle, bool scrolls,
                          std::vector<views::View> content) {
  using namespace views;
  std::vector<View> header{Text(std::move(title)).font(Font::system(22, FontWeight::bold))};
  if (subtitle) {
    header.push_back(Text(std::move(*subtitle)).font(TextStyle::callout).foreground(Color::secondaryLabel));
  }
  std::vector<View> rows{VStack(HAlign::leading, 4, std::move(header))};
  for (View& v : content) rows.push_back(std::move(v));
  // The trailing Spacer(0) takes the leftover height, keeping the rows at the top.
  rows.push_back(Spacer(0));
  const View inner = VStack(HAlign::leading, 20, std::move(rows)).padding(28);
  if (scrolls) {
    // When scrolling, only the width is unbounded, so the content keeps its own height inside the
    // scroll view.
    return ScrollView(inner.frame({.maxWidth = infinity, .alignment = Alignment::topLeading}), Axis::vertical, true);
  }
  return inner.frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading});
}

}  // namespace pommelbox
