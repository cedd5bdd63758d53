#pragma once
// The app's shared look: the two brand colours and the card that groups the
// rows of a settings section. The button styles are in ButtonStyles.h.

#include "Platform/Views/View.h"

namespace pommelbox {

namespace views = platform::views;

namespace Design {
inline constexpr views::Color blue = views::Color::sRGB(0.094, 0.467, 0.949);
inline constexpr views::Color violet = views::Color::sRGB(0.435, 0.282, 1.0);
}  // namespace Design

// `.modifier(Card{16})`: padded by `padding` on every side, as wide as the
// room offered with the content at the leading edge, on a faint rounded
// panel with a faint outline.
struct Card {
  double padding = 16;
  views::View body(views::View content) const;
};

}  // namespace pommelbox
