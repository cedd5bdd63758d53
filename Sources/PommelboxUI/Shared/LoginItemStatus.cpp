/*
 * Maps the system's login-item status onto the app's four cases. notFound, and any value the
 * switch does not list, fall through to unavailable.
 */
#include "PommelboxUI/Shared/LoginItemStatus.h"

namespace pommelbox {

LoginItemStatus loginItemStatus(platform::LoginItem::Status status) {
  using System = platform::LoginItem::Status;
  switch (status) {
    case System::notRegistered: return LoginItemStatus::disabled;
    case System::enabled: return LoginItemStatus::enabled;
    case System::requiresApproval: return LoginItemStatus::requiresApproval;
    case System::notFound: break;
  }
  return LoginItemStatus::unavailable;
}

}  // namespace pommelbox
