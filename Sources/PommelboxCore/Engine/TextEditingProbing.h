#pragma once

namespace pommelbox {

// Whether the focused element of the frontmost application edits text.
class TextEditingProbing {
 public:
  virtual ~TextEditingProbing() = default;
  virtual bool isTextEditingFocused() = 0;
};

}  // namespace pommelbox
