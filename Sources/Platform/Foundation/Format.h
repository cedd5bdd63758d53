#pragma once
// printf-style formatting as the product's localised texts use it, over typed
// arguments. The format may come from a translation file, so it is parsed
// here and never handed to the C library; every conversion is checked
// against the argument it names and nothing is read past the arguments given.
//
// Conversions: %@ and %s (text); %d, %i (signed), %u, %x, %X, %o (unsigned)
// with any length modifier (hh h l ll q L z j t); %f %F %e %E %g %G (reals);
// %% for "%". Flags "-", "+", " ", "0", "#", a width and a precision may
// precede the conversion, and "%N$" selects argument N (1-based); conversions
// without it take the arguments in turn, counting only themselves.
//
// Values are never narrowed: %d prints a 64-bit integer whole whatever the
// length modifier says. %u, %x and %o print a negative integer in two's
// complement at the modifier's width (8 bits for hh, 16 for h, 32 without
// one, 64 for the others), as C does.
//
// A conversion that cannot be filled — unknown, incomplete, a "*" width or
// precision, a width or precision over 4096, no argument at its position, an
// argument of another kind (text for %d, an integer for %@ or %f, a real for
// %d) — is copied to the output as written and reported in `problems`; the
// rest of the text is still formatted. Arguments no conversion uses are not
// a problem (a translation may leave one out).

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

class FormatArgument {
 public:
  enum class Kind { text, integer, real };

  // NOLINTBEGIN(google-explicit-constructor): implicit, so that a call lists
  // its arguments as they are, of mixed kinds: `formatString(text, {name, 3})`
  FormatArgument(std::string text) : value_(std::move(text)) {}
  FormatArgument(std::string_view text) : value_(std::string(text)) {}
  FormatArgument(const char* text) : value_(std::string(text ? text : "")) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) FormatArgument(T value) {
    if constexpr (std::is_signed_v<T>)
      value_ = static_cast<std::int64_t>(value);
    else
      value_ = static_cast<std::uint64_t>(value);
  }
  FormatArgument(double value) : value_(value) {}
  FormatArgument(float value) : value_(static_cast<double>(value)) {}
  // NOLINTEND(google-explicit-constructor)
  FormatArgument(bool) = delete;  // say 0/1 or a text explicitly

  Kind kind() const;
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const std::int64_t* signedInteger() const { return std::get_if<std::int64_t>(&value_); }
  const std::uint64_t* unsignedInteger() const { return std::get_if<std::uint64_t>(&value_); }
  const double* real() const { return std::get_if<double>(&value_); }

 private:
  std::variant<std::string, std::int64_t, std::uint64_t, double> value_;
};

struct FormatResult {
  std::string text;
  // One line per conversion that could not be filled, e.g.
  // "%d at 6: argument 1 is text, not an integer".
  std::vector<std::string> problems;
  bool complete() const { return problems.empty(); }
};

FormatResult formatString(std::string_view format, std::span<const FormatArgument> arguments);
inline FormatResult formatString(std::string_view format, std::initializer_list<FormatArgument> arguments) {
  return formatString(format, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

}  // namespace platform
