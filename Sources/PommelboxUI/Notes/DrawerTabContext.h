#pragma once
// What the drawer's tab views show besides their models: the time now and
// the locale that relative times are told in (the system's, not the app's
// language), and the height of the main screen, which bounds the memo
// editor.

#include <functional>
#include <string>

namespace pommelbox {

struct DrawerTabContext {
  std::function<double()> now;  // seconds since 1970
  std::string locale = "en_US_POSIX";
  // None on screen: 900 points are taken.
  std::function<double()> mainScreenHeight;
};

}  // namespace pommelbox
