#pragma once
// The input method's setting in the standard domain, read once when made:
//
//   "imeSelectOnToggle"  Boolean, default on: the switching trigger selects
//                        the input method when it is ready and converting
//
// Only a stored Boolean sets it. Its changes are announced to `owner`.

#include <memory>

#include "Platform/Foundation/Setting.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

struct InputMethodSettings {
  static constexpr const char* selectOnToggleKey = "imeSelectOnToggle";

  // Reads; writes nothing.
  InputMethodSettings(platform::ObservableObject* owner, const std::shared_ptr<platform::DefaultsDomain>& defaults);

  platform::Setting<bool> selectOnToggle;
};

}  // namespace pommelbox
