#pragma once
// This process's mark on the events it posts: every event the program posts
// carries the marker in the event-source user-data field, and every tap of
// the program takes an event with that value as its own.

#include <cstdint>

namespace pommelbox::SyntheticEvents {

// Drawn once per process from the secure random source, in 1…2^63−1; never
// stored, never 0, different in every process.
std::int64_t marker();

}  // namespace pommelbox::SyntheticEvents
