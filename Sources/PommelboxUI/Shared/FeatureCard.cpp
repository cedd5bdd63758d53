/*
 * Builds one tool-pane card as a leading-aligned vertical stack with 8-point spacing, holding a
 * header row, an optional detail line and the feature's controls, and wraps it in the Card
 * modifier with 16.
 */
#include "PommelboxUI/Shared/FeatureCard.h"

#include <vector>

#include "PommelboxUI/Style/Design.h"

namespace pommelbox {

views::View FeatureCard(views::SymbolName symbol, std::string title, std::optional<std::string> detail,
                        views::View controls) {
  using namespace views;
  // The trailing Spacer pushes the symbol and title to the leading edge, so the header row spans
  // the card's width.
  std::vector<View> rows{HStack(VAlign::center, 8,
                                {
                                    // The title says what the card is; a screen reader
                                    // reading out "cup.and.saucer" says nothing.
                                    Image(std::move(symbol)).frame({.width = 20}).accessibilityHidden(),
                                    Text(std::move(title)).fontWeight(FontWeight::semibold),
                                    Spacer(),
                                })};
  // Without a detail the controls follow the header directly; no empty text row is added.
  if (detail) rows.push_back(Text(std::move(*detail)).font(TextStyle::callout).foreground(Color::secondaryLabel));
  rows.push_back(std::move(controls));
  return VStack(HAlign::leading, 8, std::move(rows)).modifier(Card{16});
}

}  // namespace pommelbox
