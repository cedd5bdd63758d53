#pragma once
// Accessibility: the trust of this process, and the element tree of the
// running applications (AXUIElement.h), reached from an application's
// element by its process id.
//
// The simulated system starts trusting the process; the control face grants
// and revokes, and decides what the user answers when a request shows the
// prompt. It also plays the applications: each has an element tree of the
// test's making, typically a focused text field that edits its text as keys
// are delivered to it, or windows that move and resize
// (AccessibilityControl.h).
//
// Beside the element tree, the window server's list of the windows on
// screen, front to back, one dictionary per window as the window server
// describes it. Readers must check every entry: one may lack a key or hold
// a value of another kind. The control face gives the list.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/Accessibility/AXUIElement.h"
#include "Platform/Foundation/PropertyList.h"

namespace platform {

class Accessibility {
 public:
  class Control;  // the face tests play the world with: AccessibilityControl.h

  // The system-wide messaging time-out, in seconds, for element references
  // that set none.
  static constexpr double defaultMessagingTimeout = 6.0;

  Accessibility();
  ~Accessibility();
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;

  // Never prompts.
  bool isProcessTrusted() const;
  // With `prompt` the system shows its prompt when the process is not trusted
  // (the user's answer is the control face's); answers the trust afterwards.
  bool isProcessTrustedWithOptions(bool prompt);

  // The element of the application running as `pid`. Always made; messages
  // to it answer `invalidElement` when no such application runs.
  AXUIElement applicationElement(pid_t pid) const;

  // The window server's description of the windows, front to back, with
  // the options of window_list (others are ignored); none when the window
  // server gives no list. Needs no trust.
  std::optional<PlistValue::Array> copyWindowListInfo(std::uint32_t options) const;

 private:
  std::shared_ptr<AccessibilityCore> core_;
  std::unique_ptr<Control> control_;
};

// The window server's list: its options and the keys of an entry, as the
// system spells them.
namespace window_list {
inline constexpr std::uint32_t optionOnScreenOnly = 1;
inline constexpr std::uint32_t optionExcludeDesktopElements = 16;
inline constexpr const char* ownerPID = "kCGWindowOwnerPID";      // integer
inline constexpr const char* layer = "kCGWindowLayer";            // integer; 0 for an application's windows
inline constexpr const char* alpha = "kCGWindowAlpha";            // real, 0 to 1
inline constexpr const char* bounds = "kCGWindowBounds";          // dictionary of X, Y, Width, Height (top-left)
inline constexpr const char* isOnscreen = "kCGWindowIsOnscreen";  // boolean; absent counts as on screen
inline constexpr const char* boundsX = "X";
inline constexpr const char* boundsY = "Y";
inline constexpr const char* boundsWidth = "Width";
inline constexpr const char* boundsHeight = "Height";
// The layer of the desktop's own elements (its picture and icons).
inline constexpr std::int64_t desktopLayer = -2147483623;
}  // namespace window_list

}  // namespace platform
