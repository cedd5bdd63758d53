#pragma once
// The text that stands before the caret in the focused field of the
// frontmost application, as typo correction reads it before erasing
// anything.

#include <memory>
#include <optional>

#include "PommelboxCore/Typo/ScreenSnippet.h"

namespace platform {
class Accessibility;
}  // namespace platform

namespace pommelbox {

class FocusedElementReader;

class ScreenTextReading {
 public:
  virtual ~ScreenTextReading() = default;
  // Up to `limit` UTF-16 units before the caret; none when nothing can be
  // read, when text is selected, or when the caret is at the start.
  virtual std::optional<ScreenSnippet> textBeforeCaret(int limit) = 0;
};

// Through Accessibility, on the element the focused-element reader finds
// (with its 0.2 s messaging time-out per element), with one parameterised
// read of at most `limit` units; nothing is read without Accessibility
// trust. Half of a surrogate pair cut off by the caret or the window reads
// as U+FFFD.
class LiveScreenTextReader final : public ScreenTextReading {
 public:
  LiveScreenTextReader(std::shared_ptr<FocusedElementReader> reader,
                       std::shared_ptr<platform::Accessibility> accessibility);
  std::optional<ScreenSnippet> textBeforeCaret(int limit) override;

 private:
  std::shared_ptr<FocusedElementReader> reader_;
  std::shared_ptr<platform::Accessibility> accessibility_;
};

}  // namespace pommelbox
