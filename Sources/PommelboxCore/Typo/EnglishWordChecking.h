#pragma once

#include <string_view>

namespace pommelbox {

// Answers whether a word is a known English word. Implementations may keep a
// cache and are then used from one thread at a time. Throws nothing: a word
// that cannot be checked is not known.
class EnglishWordChecking {
 public:
  virtual ~EnglishWordChecking() = default;
  virtual bool isKnownWord(std::string_view word) = 0;
  // Loads now whatever the first answer would otherwise wait for (a
  // dictionary), so that a thread with time to spare takes that wait;
  // called before the checker is shared. Nothing to load by default.
  virtual void prepare() {}
};

}  // namespace pommelbox
