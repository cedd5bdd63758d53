#pragma once
// The threads of this process by name, for tests that check a queue or a
// worker ends with its owner.

#include <string_view>

namespace testing_support {

// How many threads of this process carry `name`, compared as the system
// keeps it (cut to its first 15 bytes).
int threadsNamed(std::string_view name);

// Waits, up to a generous bound that only guards against a hang, until
// threadsNamed(name) is `count`; true when it got there.
bool awaitThreadsNamed(std::string_view name, int count);

}  // namespace testing_support
