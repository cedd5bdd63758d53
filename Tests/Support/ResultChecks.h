#pragma once
// Checks on a Result that say why it failed, and never read the error of
// one that succeeded:
//
//   ASSERT_TRUE(succeeded(files::copyFile(from, to)));
//   // Failure: "cannot create /tmp/x/to: File exists (errno 17)"
//   EXPECT_EQ(failureCode(files::moveItem(a, taken)), EEXIST);

#include <gtest/gtest.h>

#include <string>

#include "Platform/Foundation/Result.h"

namespace testing_support {

template <class T>
::testing::AssertionResult succeeded(const platform::Result<T>& result) {
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.error().message << " (errno " << result.error().code << ")";
}

// The failure's errno; 0 when the call succeeded (or failed without one).
template <class T>
int failureCode(const platform::Result<T>& result) {
  return result ? 0 : result.error().code;
}

// The failure's message; empty when the call succeeded.
template <class T>
std::string failureMessage(const platform::Result<T>& result) {
  return result ? std::string() : result.error().message;
}

}  // namespace testing_support
