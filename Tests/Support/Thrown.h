#pragma once
// The message of the std::logic_error a call throws, for the tests of the
// rules a call refuses to break:
//
//   EXPECT_EQ(failure([&] { table.add(pane); }), "…");

#include <functional>
#include <stdexcept>
#include <string>

namespace testing_support {

// Empty when the call threw nothing.
inline std::string failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::logic_error& error) {
    return error.what();
  }
  return "";
}

}  // namespace testing_support
