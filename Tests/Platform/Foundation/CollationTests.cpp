/*
 * Checks localizedStandardCompare by sign only. Digit runs compare as numbers, case is ignored,
 * leading zeros do not matter, and empty text sorts first.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Collation.h"

using platform::collation::localizedStandardCompare;

TEST(Collation, LocalizedStandardOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"speaker 2", "Speaker 10", -1},
      {"Speaker 2", "Speaker 10", -1},
      {"Speaker", "speaker", 0},
      {"alpha", "Beta", -1},
      {"Built-in Speakers", "External Headphones", -1},
      {"USB Audio", "External Headphones", 1},
      {"file9", "file09", 0},
      {"", "a", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int r = localizedStandardCompare(c.a, c.b);
    // (r > 0) - (r < 0) maps any int to -1, 0 or 1, so only the sign is checked.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}
