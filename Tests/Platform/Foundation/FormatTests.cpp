/*
 * Checks platform::formatString, which expands printf-style conversions, plus %@ for text, against
 * a vector of FormatArgument values. It returns the text together with a list of problems. A table
 * of well-formed formats must each expand exactly and report complete(). A second table shows that
 * a conversion whose argument is missing, of the wrong kind or unsupported is copied into the text
 * as written and described in problems by its spelling and byte offset. Further cases check the
 * widest accepted width and precision, and feed random formats to show that no combination
 * crashes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Platform/Foundation/Format.h"

using platform::FormatArgument;
using platform::formatString;

namespace {
using Args = std::vector<FormatArgument>;
}

TEST(Format, ConversionsTable) {
  struct Row {
    const char* format;
    Args args;
    const char* text;
  };
  // The numbered rows show that %1$@ may be used twice. In "%2$@ %d" the %d, as the first
  // conversion in turn, reads argument 1, which is 5.
  const Row rows[] = {
      {"plain text", {}, "plain text"},
      {"", {}, ""},
      {"Hello, %@!", {"World"}, "Hello, World!"},
      {"%s and %@", {"a", std::string("b")}, "a and b"},
      {"%d items", {42}, "42 items"},
      {"%i %ld %lld %qd %zd", {-1, -2L, -3LL, 4, std::size_t{5}}, "-1 -2 -3 4 5"},
      {"%u %lu %llu", {7u, 8UL, 18446744073709551615ULL}, "7 8 18446744073709551615"},
      {"%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
      {"%d", {5000000000LL}, "5000000000"},  // no 32-bit truncation
      {"%u %lu %hu %hhu", {-1, -1, -1, -1}, "4294967295 18446744073709551615 65535 255"},
      {"%f", {3.14159}, "3.141590"},
      {"%.1f%%", {99.95}, "100.0%"},
      {"%.0f", {2.5}, "2"},
      {"%.0f", {3.5}, "4"},
      {"%.2f", {-0.001}, "-0.00"},
      {"%e %E", {12345.678, 0.00012}, "1.234568e+04 1.200000E-04"},
      {"%g %g %G", {0.0001, 1234567.0, 1e-10}, "0.0001 1.23457e+06 1E-10"},
      {"%f %F %f",
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")},
       "inf -INF nan"},
      {"%d:%02d", {5, 7}, "5:07"},
      {"%d:%02d:%02d", {1, 0, 0}, "1:00:00"},
      {"%04d-%02d-%02d", {2026, 3, 9}, "2026-03-09"},
      {"%04d", {-42}, "-042"},
      {"%04X:%04X", {0x46D, 0xC52B}, "046D:C52B"},
      {"%hx %x %#x %#o %o", {0x1F, 255, 255, 8, 8}, "1f ff 0xff 010 10"},
      {"[%5d][%-5d][%+d][% d][%05.1f]", {42, 42, 42, 42, 2.25}, "[   42][42   ][+42][ 42][002.2]"},
      {"[%.3d][%8.3d][%.0d]", {7, -7, 0}, "[007][    -007][]"},
      {"[%6@][%-6@]", {"ab", "\xED\x95\x9C"}, "[    ab][\xED\x95\x9C     ]"},
      {"%2$@ %1$@", {"world", "hello"}, "hello world"},
      {"%1$@, %1$@ and %2$d", {"A", 3}, "A, A and 3"},
      {"%2$@ %d", {5, "x"}, "x 5"},  // conversions in turn count only themselves
      {"100%% sure", {}, "100% sure"},
      {"%d %@", {std::uint8_t{200}, std::string_view("view")}, "200 view"},
  };
  for (const Row& r : rows) {
    // Labels any failure with the row's format, since every row shares this loop body.
    SCOPED_TRACE(r.format);
    const auto result = formatString(r.format, r.args);
    EXPECT_EQ(result.text, r.text);
    // When the result is incomplete, the message shows the first reported problem.
    EXPECT_TRUE(result.complete()) << (result.problems.empty() ? "" : result.problems[0]);
  }
}

// Each row expects every failing conversion to be left as written and the problems to be listed in
// the order met. Each problem is worded as the conversion's spelling, its byte offset in the
// format and the reason. In "%@ and %@" with one argument, the first %@ becomes one, while the
// second, at offset 7, stays and is reported.
TEST(Format, MismatchesAreKeptAsWrittenAndReported) {
  struct Row {
    const char* format;
    Args args;
    const char* text;
    // Problem messages, compared exactly and in order.
    std::vector<std::string> problems;
  };
  const Row rows[] = {
      {"%d files", {"many"}, "%d files", {"%d at 0: argument 1 is text, not an integer"}},
      {"Name: %@", {7}, "Name: %@", {"%@ at 6: argument 1 is an integer, not text"}},
      {"%.1f", {3}, "%.1f", {"%.1f at 0: argument 1 is an integer, not a real number"}},
      {"%ld", {2.5}, "%ld", {"%ld at 0: argument 1 is a real number, not an integer"}},
      {"%@ and %@", {"one"}, "one and %@", {"%@ at 7: no argument 2 (1 given)"}},
      {"%3$@", {"a", "b"}, "%3$@", {"%3$@ at 0: no argument 3 (2 given)"}},
      {"%0$@", {"a"}, "%0$@", {"%0$@ at 0: invalid argument position"}},
      {"50%", {}, "50%", {"% at 2: incomplete conversion"}},
      {"%l", {1}, "%l", {"%l at 0: incomplete conversion"}},
      {"%y and %d", {5}, "%y and 5", {"%y at 0: unknown conversion"}},
      {"%n%p", {1, 2}, "%n%p", {"%n at 0: unknown conversion", "%p at 2: unknown conversion"}},
      {"%*d", {5, 1}, "%*d", {"%*d at 0: width from the arguments is not supported"}},
      {"%.*f", {2, 1.5}, "%.*f", {"%.*f at 0: precision from the arguments is not supported"}},
      {"%99999d", {1}, "%99999d", {"%99999d at 0: width over 4096"}},
      {"%.5000f", {1.0}, "%.5000f", {"%.5000f at 0: precision over 4096"}},
      {"%d %d", {}, "%d %d", {"%d at 0: no argument 1 (0 given)", "%d at 3: no argument 2 (0 given)"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    const auto result = formatString(r.format, r.args);
    EXPECT_EQ(result.text, r.text);
    EXPECT_EQ(result.problems, r.problems);
    // Any problem at all makes the result incomplete.
    EXPECT_FALSE(result.complete());
  }
  // An argument that no conversion uses is not a problem.
  EXPECT_TRUE(formatString("one item", {1}).complete());
}

TEST(Format, LargestValuesFitTheirBuffers) {
  const auto big = formatString("%.4096f|%4096d", {std::numeric_limits<double>::max(), 1});
  EXPECT_TRUE(big.complete());
  // DBL_MAX prints 309 integer digits, so %.4096f gives 309 + 1 point + 4096 decimals. Then come 1
  // for the bar and 4096 for the padded width of %4096d.
  EXPECT_EQ(big.text.size(), 309 + 1 + 4096 + 1 + 4096u);
  // The # flag keeps the decimal point even with no decimals.
  EXPECT_EQ(formatString("%#.0f", {3.0}).text, "3.");
}

TEST(Format, RandomFormatsNeverReadPastTheArguments) {
  std::mt19937 random(3);
  // '%' appears three times so that conversions are drawn often; the last character is a non-ASCII
  // byte.
  const char alphabet[] = "%%%$123456789.-+ #0lhqzdiuxXofeEgG@sn*ab\xFF";
  // sizeof alphabet - 2 is the last index before the terminating NUL, so the NUL is never picked.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2), length(0, 24), count(0, 3);
  // The arguments mix text, both signs, a real, 2^63 as an unsigned value and NaN.
  const FormatArgument pool[] = {"text", 42, -7, 3.5, std::uint64_t{1} << 63, std::nan("")};
  std::uniform_int_distribution<std::size_t> which(0, std::size(pool) - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string format;
    std::uniform_int_distribution<int> byte(0, 255);
    // Every fourth round draws any byte, NUL and high bytes included, instead of the alphabet.
    const bool anyByte = round % 4 == 0;
    for (std::size_t i = length(random); i > 0; --i) {
      format += anyByte ? static_cast<char>(byte(random)) : alphabet[pick(random)];
    }
    Args args;
    for (std::size_t i = count(random); i > 0; --i) args.push_back(pool[which(random)]);
    const auto result = formatString(format, args);
    // Only formats without a '%' have a known result, their own text; the others need only return
    // without crashing.
    if (format.find('%') == std::string::npos) {
      EXPECT_EQ(result.text, format);
    }
  }
}
