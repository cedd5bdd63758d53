#pragma once

#include "PommelboxCore/Keys/ShortcutKey.h"

namespace pommelbox {

// Posts a key combination as synthetic key events. Throws nothing.
class GuestKeySending {
 public:
  virtual ~GuestKeySending() = default;
  // True only when the whole sequence was posted.
  [[nodiscard]] virtual bool send(const ShortcutKey& key) = 0;
};

}  // namespace pommelbox
