#pragma once
// What the readers of outside reports (profiler reports, manifests) share
// beyond the platform JSON reader, whose lenient lookups (`findMember`,
// `isArrayOfObjects`, `wholeNumber`) they use for the documents themselves.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Unicode.h"

namespace pommelbox {

// Stable sort by text in Unicode scalar order after canonical composition,
// which is how ordinary text comparison orders names.
template <class T, class Key>
void sortStablyByCanonicalText(std::vector<T>& items, Key key) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const T& item : items) keys.push_back(platform::unicode::nfc(key(item)));
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // UTF-8 byte order is code-point order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

}  // namespace pommelbox
