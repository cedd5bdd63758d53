#pragma once

#include "PommelboxCore/ShortcutKey.h"

namespace pommelbox {

// Posts a key combination as synthetic key events.
class GuestKeySending {
 public:
  virtual ~GuestKeySending() = default;
  // True when the whole sequence was posted.
  virtual bool send(const ShortcutKey& key) = 0;
};

}  // namespace pommelbox
