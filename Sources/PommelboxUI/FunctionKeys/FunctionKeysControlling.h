#pragma once
// What the status menu asks of the function-keys setting: its switch
// between standard function keys and special keys.

namespace pommelbox {

class FunctionKeysControlling {
 public:
  virtual ~FunctionKeysControlling() = default;
  // F1, F2 ... act as standard function keys.
  virtual bool standard() const = 0;
  virtual void set(bool standard) = 0;
};

}  // namespace pommelbox
