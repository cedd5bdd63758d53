#pragma once
// Counts heap allocations of the whole benchmark program by replacing the
// global operator new. Include it from exactly one source file per program.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchmark_support {
inline std::atomic<std::uint64_t> allocations{0};
}  // namespace benchmark_support

// The replaced global new and delete are a malloc/free pair; g++ cannot see
// that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Defined here on purpose: a replacement operator new must be a definition in
// the program, and each benchmark program includes this header exactly once.
// NOLINTBEGIN(misc-definitions-in-headers)
void* operator new(std::size_t size) {
  benchmark_support::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// NOLINTEND(misc-definitions-in-headers)
