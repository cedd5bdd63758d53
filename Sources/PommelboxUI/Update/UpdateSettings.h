#pragma once
// The update check's setting in the standard domain, read once when made:
//
//   "updateAutoCheck"  Boolean, default on: check for a newer release by itself
//
// Only a stored Boolean counts; anything else under the key leaves checks
// on. Its changes are announced to `owner`. The time of the last check
// ("updateLastCheck") is a record the controller reads at each check, not a
// choice of the user's, and stays with it.

#include <memory>

#include "Platform/Foundation/Setting.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

struct UpdateSettings {
  static constexpr const char* autoCheckKey = "updateAutoCheck";

  // Reads; writes nothing.
  UpdateSettings(platform::ObservableObject* owner, const std::shared_ptr<platform::DefaultsDomain>& defaults);

  platform::Setting<bool> autoCheck;
};

}  // namespace pommelbox
