#pragma once
// Which images assistive technologies would read without a word to say,
// read from a host's laid-out tree.
//
// An image (a symbol or a bitmap) is read by its name or not at all; a
// symbol's name is no text for a user. An image is fine when it is hidden
// from accessibility (itself or a view around it), carries an accessibility
// label of its own, or lies inside a view whose accessibility label
// replaces what is inside (an icon-only button with a label). Hidden views
// are not looked at: nothing reads them.

#include <string>
#include <vector>

namespace platform::views {
class ViewHost;
}

namespace layout_checks {

// One line per image that is read without a label. Empty when there is none.
std::vector<std::string> unlabelledImages(platform::views::ViewHost& host);

}  // namespace layout_checks
