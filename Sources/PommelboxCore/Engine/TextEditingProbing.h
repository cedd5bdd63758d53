#pragma once

namespace pommelbox {

// Whether the focused element of the frontmost application edits text.
// Throws nothing: anything it cannot read (no application in front, no
// focused element, an Accessibility error) answers false, and so does a
// password field.
class TextEditingProbing {
 public:
  virtual ~TextEditingProbing() = default;
  virtual bool isTextEditingFocused() = 0;
};

}  // namespace pommelbox
