#pragma once
// What a user sees as broken layout, read from a host's laid-out tree: a
// view that leaves what holds it, or a text cut without an ellipsis.
//
// What shows stays inside the window, inside every clip shape and scroll
// view around it (a scroll view's content runs on along its axis, where
// scrolling reaches it, but not across it), and inside every box around it:
// a background or overlay that draws a shape over the whole of the view it
// lies on, as a card, a chip or a control's bezel does. What shows is what
// draws (texts, symbols, images, shapes, canvases, charts, dividers), boxes
// and scroll views; stacks, paddings and frames only place it. A text shows
// all of its glyphs, or ends in an ellipsis that is itself shown. Hidden
// views and views without area are not looked at.

#include <string>
#include <vector>

namespace platform::views {
class ViewHost;
struct Node;
}  // namespace platform::views

namespace layout_checks {

// One line per fault, naming the view and what it leaves; of a view that
// leaves its bounds only the outermost is named, not everything inside it.
// Empty when the layout holds.
std::vector<std::string> containmentFaults(platform::views::ViewHost& host);

// How a fault line names a view: its role, place, identifier, text and
// frame.
std::string describe(const platform::views::Node& node);

}  // namespace layout_checks
