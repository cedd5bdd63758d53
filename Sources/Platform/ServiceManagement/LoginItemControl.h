#pragma once
// The control face of the login item: how tests play the system around it.
// Included by tests and by the stand-in itself, never by product code.

#include "Platform/ServiceManagement/LoginItem.h"

namespace platform {

class LoginItem::Control {
 public:
  // The control face of `item`.
  static Control& of(LoginItem& item) { return *item.control_; }
  explicit Control(LoginItem& item) : item_(item) {}

  // status() answers `status` (any raw number, as a system may report one
  // this app does not know) instead of reading the entry; none reads the
  // entry again.
  void forceStatus(std::optional<Status> status) { item_.forcedStatus_ = status; }
  // registerItem() and unregister() throw an Error with `message` and leave
  // the entry alone; none lets them act again.
  void forceFailure(std::optional<std::string> message) { item_.forcedFailure_ = std::move(message); }
  // How often the app asked for the system's list of login items.
  int settingsRequests() const { return item_.settingsRequests_; }

 private:
  LoginItem& item_;
};

// The control face of `item`, for tests.
inline LoginItem::Control& controlOf(LoginItem& item) { return LoginItem::Control::of(item); }

}  // namespace platform
