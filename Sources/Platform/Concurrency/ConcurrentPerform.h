#pragma once
// Concurrent iteration over a fixed number of slices, like the platform's
// concurrent dispatch: the caller runs iterations too and returns when every
// iteration has finished. Iterations run on a shared pool of threads, one
// per processor beyond the caller's. The pool is process-wide on purpose:
// it is sized to the machine, so two would only compete for the same
// processors, and it keeps nothing between calls.

#include <cstddef>
#include <functional>

namespace platform {

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body);

// Processors available to this process (at least 1).
int activeProcessorCount();

}  // namespace platform
