/*
 * Builds the card look from one continuous rounded rectangle of radius 12, used for both the faint
 * fill behind and the 1-point outline over the padded, full-width content.
 */
#include "PommelboxUI/Style/Design.h"

namespace pommelbox {

views::View Card::body(views::View content) const {
  using namespace views;
  const Shape panel = RoundedRectangle(12, CornerStyle::continuous);
  return content.padding(padding)
      .frame({.maxWidth = infinity, .alignment = Alignment::leading})
      .background(panel.fill(Color::primary.opacity(0.045)))
      .overlay(panel.stroke(Color::primary.opacity(0.08), 1));
}

}  // namespace pommelbox
