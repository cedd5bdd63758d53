#pragma once
// Where a click on a button would miss it, read from a host's laid-out tree.
//
// A click lands on the topmost view at its point that takes clicks (what is
// drawn, a content shape, a text control as a whole; not what lets clicks
// through, nor what a clip or scroll view cuts away), and reaches the
// nearest control around that view. A button, or a view with a tap
// gesture, is reached where the view that takes the click is the button or
// lies inside it. A plain button whose label is padded or spaced out
// draws nothing in its gaps: a click there reaches nothing, or whatever
// lies under the button. Each button's frame, as far as it shows, is looked
// at point by point; holes thinner than rounding are no fault. Hidden
// buttons are not looked at; while a sheet or alert is up, only the front
// one's buttons are, since nothing else takes clicks.
//
// A plain button or row whose visible shape (a filled background, a card,
// a padded row) is larger than what takes its clicks wants a content shape
// over that shape; a text link whose frame is its text has no holes.

#include <string>
#include <vector>

namespace platform::views {
class ViewHost;
}

namespace layout_checks {

// One line per button with a hole in it: the button, the bounds of its
// holes and what a click there reaches instead. Empty when every button
// takes a click anywhere in its frame.
std::vector<std::string> clickHoles(platform::views::ViewHost& host);

}  // namespace layout_checks
