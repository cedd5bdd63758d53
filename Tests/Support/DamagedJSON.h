#pragma once
// Damaged copies of a stored JSON document for decoder robustness tests:
// 3000 copies with two characters replaced by ones that keep the text
// JSON-like, of which those that still parse reach the decoder.

#include <cstddef>
#include <random>
#include <string>

#include "Platform/Foundation/JsonValue.h"

namespace testing_support {

// Any character of `replacements` may go in, its terminating NUL too (a
// byte no JSON text may hold). A copy the decoder refuses must fail with the
// reader's DecodeError; anything else it throws fails the test. Returns how
// many copies decoded.
template <std::size_t N, class Decode>
int decodeDamagedJSON(const std::string& good, unsigned seed, const char (&replacements)[N], Decode decode) {
  std::mt19937 rng(seed);
  int decoded = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = good;
    for (int k = 0; k < 2; ++k) text[rng() % text.size()] = replacements[rng() % N];
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) continue;
    try {
      decode(doc);
      ++decoded;
    } catch (const platform::json::DecodeError&) {}
  }
  return decoded;
}

}  // namespace testing_support
