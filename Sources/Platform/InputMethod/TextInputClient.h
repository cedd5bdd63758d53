#pragma once
// What an input method's controller sees of the application it types into:
// the client's text-input face. Ranges count UTF-16 units; a location of
// `TextRange::notFound` means "none" (no marked text), and as a replacement
// range it means "at the current selection".
//
// A client may be gone by the time a controller calls it (its application
// quit, its connection dropped): then calls do nothing and questions answer
// `TextRange::none()` and a length of `TextRange::notFound`.

#include <cstdint>
#include <limits>
#include <string>

namespace platform {

struct TextRange {
  static constexpr std::int64_t notFound = std::numeric_limits<std::int64_t>::max();

  std::int64_t location = notFound;
  std::int64_t length = 0;

  static constexpr TextRange none() { return {notFound, notFound}; }
  bool isNotFound() const { return location == notFound; }
  bool operator==(const TextRange&) const = default;
};

class TextInputClient {
 public:
  virtual ~TextInputClient() = default;

  // Replaces `replacement` (or the selection) with `text`, ending any marked
  // text.
  virtual void insertText(const std::string& text, TextRange replacement) = 0;
  // Shows `text` as marked (provisional) text in place of `replacement` (or
  // the marked text, or the selection), with the caret or selection at
  // `selection` within it. `underlined` false shows it plain.
  virtual void setMarkedText(const std::string& text, TextRange selection, TextRange replacement, bool underlined) = 0;
  virtual TextRange markedRange() = 0;
  virtual TextRange selectedRange() = 0;
  // The length of the client's whole text.
  virtual std::int64_t length() = 0;
};

}  // namespace platform
