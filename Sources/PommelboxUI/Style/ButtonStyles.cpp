/*
 * Implements the three button looks. Each wraps the configuration's label in a font, a colour and
 * padding, over one shared continuous rounded rectangle of radius 9. The pressed and enabled flags
 * change only opacities.
 */
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace views;

namespace {
const Shape face = RoundedRectangle(9, CornerStyle::continuous);
}

View PrimaryButtonStyle::makeBody(const ButtonStyleConfiguration& c) const {
  return c.label.font(Font::system(13, FontWeight::semibold))
      .foreground(Color::white)
      .padding(Edges::horizontal, 16)
      .padding(Edges::vertical, 8)
      .background(
          face.fill(LinearGradient({Design::blue, Design::violet}, UnitPoint::topLeading, UnitPoint::bottomTrailing)))
      .opacity(!c.isEnabled  ? 0.4
               : c.isPressed ? 0.8
                             : 1);
}

View SecondaryButtonStyle::makeBody(const ButtonStyleConfiguration& c) const {
  return c.label.font(Font::system(13, FontWeight::medium))
      .foreground(Color::primary)
      .padding(Edges::horizontal, 14)
      .padding(Edges::vertical, 7)
      .background(face.fill(Color::primary.opacity(c.isPressed ? 0.14 : 0.07)))
      .opacity(c.isEnabled ? 1 : 0.4);
}

View OutlineButtonStyle::makeBody(const ButtonStyleConfiguration& c) const {
  return c.label.font(Font::system(13, FontWeight::semibold))
      .foreground(Color::accentColor)
      .padding(Edges::horizontal, 16)
      .padding(Edges::vertical, 8)
      .background(face.fill(Color::controlBackground))
      .overlay(face.strokeBorder(Color::accentColor.opacity(c.isPressed ? 0.6 : 1), 1.5))
      .opacity(c.isEnabled ? 1 : 0.4);
}

}  // namespace pommelbox
