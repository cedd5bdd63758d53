#pragma once
// Launch at login, as the General pane and the status menu switch it.

#include "PommelboxUI/Shared/LoginItemStatus.h"

namespace pommelbox {

class LoginItemControlling {
 public:
  virtual ~LoginItemControlling() = default;
  // Read from the system at every call.
  virtual LoginItemStatus status() const = 0;
  // Registers (true) or unregisters (false) the app's login item. The
  // system's error is thrown unchanged and nothing is retried; the caller
  // reads status() afterwards either way.
  virtual void setEnabled(bool enabled) = 0;
};

}  // namespace pommelbox
