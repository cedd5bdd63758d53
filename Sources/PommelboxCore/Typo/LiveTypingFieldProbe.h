#pragma once
// Whether the focused element of the frontmost application is a text field
// typo correction may type into, read through the focused-element reader,
// whose messaging time-out (0.2 s on every element) holds the main thread
// up for no longer than that when an application hangs.

#include <memory>

#include "PommelboxCore/Engine/TextEditingProbing.h"

namespace pommelbox {

class FocusedElementReader;

class LiveTypingFieldProbe final : public TextEditingProbing {
 public:
  explicit LiveTypingFieldProbe(std::shared_ptr<FocusedElementReader> reader) : reader_(std::move(reader)) {}

  // False on any failure: no frontmost application, no focused element, an
  // error or a time-out, a value of the wrong kind.
  bool isTextEditingFocused() override;

 private:
  std::shared_ptr<FocusedElementReader> reader_;
};

}  // namespace pommelbox
