#pragma once
// The What's New window: the notes of one or more versions, newest first,
// each a heading and a bulleted list, and a Close button that Return
// presses. Each show() makes a new window and closes the one before;
// closing only closes, nothing is written.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Views/View.h"
#include "PommelboxUI/Update/WhatsNew.h"

namespace platform {
class Window;
class WindowServer;
}  // namespace platform

namespace pommelbox {

struct WhatsNewView {
  // Over this many weighted lines (each entry's lines plus 2) the entries
  // scroll in a view 340 high.
  static constexpr std::size_t scrollingWeight = 13;
  static constexpr double scrollHeight = 340;
  static constexpr double width = 460;

  std::vector<WhatsNewEntry> entries;
  std::function<void()> onClose;

  platform::views::View body() const;
  bool needsScroll() const;

 private:
  platform::views::View content() const;
};

class WhatsNewWindowController {
 public:
  // The app activates itself over other apps when it shows the window.
  static std::shared_ptr<WhatsNewWindowController> create(std::shared_ptr<platform::WindowServer> windows);
  WhatsNewWindowController(platform::Passkey<WhatsNewWindowController>,
                           std::shared_ptr<platform::WindowServer> windows);
  WhatsNewWindowController(const WhatsNewWindowController&) = delete;
  WhatsNewWindowController& operator=(const WhatsNewWindowController&) = delete;

  // Opens a new window with `entries`; an empty list does nothing (an open
  // window stays open).
  void show(const std::vector<WhatsNewEntry>& entries);
  // The window last opened, closed or not.
  const std::shared_ptr<platform::Window>& window() const { return window_; }

 private:
  std::shared_ptr<platform::WindowServer> windows_;
  std::shared_ptr<platform::Window> window_;
};

}  // namespace pommelbox
