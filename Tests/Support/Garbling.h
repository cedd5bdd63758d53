#pragma once
// Garbled variants of a sample input for parser robustness tests: every
// prefix (the truncations), copies with a few bytes replaced by random ones,
// and short runs of random bytes.

#include <cstddef>
#include <random>
#include <string>

namespace testing_support {

struct GarbleOptions {
  std::size_t truncationStep = 1;  // every n-th prefix length
  int replacedCopies = 2000;
  int bytesReplacedPerCopy = 3;
  int randomInputs = 500;
  std::size_t randomMaxLength = 80;
};

template <class Check>
void forEachGarbling(const std::string& sample, unsigned seed, const GarbleOptions& options, Check check) {
  std::mt19937 rng(seed);
  const std::size_t step = options.truncationStep == 0 ? 1 : options.truncationStep;
  for (std::size_t n = 0; n <= sample.size(); n += step) check(sample.substr(0, n));
  if (!sample.empty()) {
    for (int i = 0; i < options.replacedCopies; ++i) {
      std::string bytes = sample;
      for (int k = 0; k < options.bytesReplacedPerCopy; ++k) {
        bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
      }
      check(bytes);
    }
  }
  for (int i = 0; i < options.randomInputs; ++i) {
    std::string bytes(rng() % options.randomMaxLength, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() % 256);
    check(bytes);
  }
}

}  // namespace testing_support
