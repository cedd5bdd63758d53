#pragma once
// The control face of the simulated FullDiskAccess: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/Privacy/FullDiskAccess.h"

namespace platform {

class FullDiskAccess::Control {
 public:
  // The control face of `access`.
  static Control& of(FullDiskAccess& access) { return *access.control_; }
  explicit Control(State& state) : state_(state) {}
  void grant();
  void revoke();
  // Whether the privacy database exists at all.
  void setSystemDatabasePresent(bool present);
  // Every path opened so far, in order.
  std::vector<std::string> attempts() const;

 private:
  State& state_;
};

// The control face of `access`, for tests.
inline FullDiskAccess::Control& controlOf(FullDiskAccess& access) { return FullDiskAccess::Control::of(access); }

}  // namespace platform
