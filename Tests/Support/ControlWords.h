#pragma once
// Which controls a screen reader would have no words for, read from a
// host's laid-out tree.
//
// A control is read by its words: an accessibility label of its own, else
// its title (a button's texts, the title of a toggle, picker, stepper or
// disclosure group, a text field's placeholder), else the label of an
// image inside it (an icon-only button whose symbol says what it does). A
// symbol's name is no word for a user, and neither are spaces. A slider,
// an icon-only button, a picker or field without a title has none: a
// screen reader says only what kind of control it is. Hidden controls,
// and those hidden from accessibility, are not looked at.

#include <string>
#include <vector>

namespace platform::views {
class ViewHost;
}

namespace layout_checks {

// One line per control that has no words. Empty when every control has.
std::vector<std::string> wordlessControls(platform::views::ViewHost& host);

}  // namespace layout_checks
