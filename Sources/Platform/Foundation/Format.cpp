/*
 * Fills printf-style format strings from a list of typed arguments. formatString copies literal
 * text, turns "%%" into "%", and hands each other conversion to parseDirective. It then picks the
 * argument by its "%N$" position or in turn, and dispatches on the conversion's family to
 * formatText, formatSigned, formatUnsigned, formatInteger or formatReal, each of which ends in
 * pad. A conversion that cannot be parsed, names an argument that is not there, or meets an
 * argument of the wrong kind is copied to the output as written, and a line naming it and its
 * offset is added to the result's problems.
 */
#include "Platform/Foundation/Format.h"

#include "Platform/Foundation/Unicode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace platform {
namespace {

// readNumber refuses larger values, which also bounds the buffer formatReal sizes from the
// precision.
constexpr std::size_t maximumField = 4096;  // width and precision

// The length only changes output in formatUnsigned, where l, ll and big leave a negative value's
// 64 bits unmasked.
enum class Length { none, hh, h, l, ll, big };  // big: q L z j t, 64 bits

// One parsed conversion, filled by parseDirective and read by the formatters.
struct Directive {
  std::size_t position = 0;  // 1-based; 0 when taken in turn
  bool leftAlign = false, plus = false, space = false, zeroPad = false, alternate = false;
  std::size_t width = 0;
  // Unset and zero differ: reals default to 6 digits, and any precision turns off zero padding for
  // integers.
  std::optional<std::size_t> precision;
  Length length = Length::none;
  char conversion = 0;
};

enum class Family { text, signedInteger, unsignedInteger, real };

// An empty result marks an unknown conversion letter; skipRest also uses it to decide whether to
// consume a letter.
std::optional<Family> familyOf(char conversion) {
  switch (conversion) {
    case '@':
    case 's': return Family::text;
    case 'd':
    case 'i': return Family::signedInteger;
    case 'u':
    case 'x':
    case 'X':
    case 'o': return Family::unsignedInteger;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': return Family::real;
    default: return std::nullopt;
  }
}

// Wording for the problem line of a mismatched argument; the final return is reached only for a
// value outside the enum.
const char* describe(FormatArgument::Kind kind) {
  switch (kind) {
    case FormatArgument::Kind::text: return "text";
    case FormatArgument::Kind::integer: return "an integer";
    case FormatArgument::Kind::real: return "a real number";
  }
  return "a value";
}

const char* wanted(Family family) {
  switch (family) {
    case Family::text: return "text";
    case Family::signedInteger:
    case Family::unsignedInteger: return "an integer";
    case Family::real: return "a real number";
  }
  return "a value";
}

// Reads a decimal number; false when it does not fit the field limit.
bool readNumber(std::string_view s, std::size_t& i, std::size_t& value) {
  // With no digits the value stays 0 and the result is true, which is how an absent width reads as
  // 0.
  value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    value = value * 10 + static_cast<std::size_t>(s[i] - '0');
    // Without saturation a long run of digits could overflow size_t; the saturated value is still
    // refused by the check below.
    if (value > maximumField * 1000) value = maximumField * 1000;  // saturate; refused below
    ++i;
  }
  return value <= maximumField;
}

// After a refused position, width or precision, moves past the rest of the
// conversion so that all of it is kept as written.
std::string skipRest(std::string_view s, std::size_t& i, std::string problem) {
  while (i < s.size() && std::string_view("0123456789.*$-+ #hlqLzjt").find(s[i]) != std::string_view::npos) ++i;
  // Only a known conversion letter is consumed; an unknown one stays in the text that follows the
  // kept directive.
  if (i < s.size() && familyOf(s[i])) ++i;
  return problem;
}

// Parses the conversion starting after the "%" at `i`; moves `i` past it.
// Gives the problem text when it is not one we fill.
std::optional<std::string> parseDirective(std::string_view s, std::size_t& i, Directive& directive) {
  // "%N$": digits are a position only when "$" follows them.
  std::size_t j = i;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  // Digits count as a position only when "$" follows, so "%3$d" takes argument 3, while in "%12d"
  // the 12 is left to be read as the width.
  if (j > i && j < s.size() && s[j] == '$') {
    std::size_t position;
    const bool fits = readNumber(s, i, position);
    ++i;  // '$'
    // readNumber has already moved past the digits even when they are refused, so this step lands
    // past "$". Both "%0$d" and "%5000$d" end here.
    if (!fits || position == 0) return skipRest(s, i, "invalid argument position");
    directive.position = position;
  }
  // Flags may come in any order and repeat. A leading "0" is read here as a flag, so "%05d" gives
  // zeroPad and then width 5.
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '-')
      directive.leftAlign = true;
    else if (c == '+')
      directive.plus = true;
    else if (c == ' ')
      directive.space = true;
    else if (c == '0')
      directive.zeroPad = true;
    else if (c == '#')
      directive.alternate = true;
    else
      break;
  }
  if (i < s.size() && s[i] == '*') return skipRest(s, i, "width from the arguments is not supported");
  if (!readNumber(s, i, directive.width)) return skipRest(s, i, "width over 4096");
  // A "." with no digits gives precision 0, because readNumber accepts an empty run: "%.f" prints
  // no decimals.
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i < s.size() && s[i] == '*') return skipRest(s, i, "precision from the arguments is not supported");
    std::size_t precision;
    if (!readNumber(s, i, precision)) return skipRest(s, i, "precision over 4096");
    directive.precision = precision;
  }
  if (i < s.size()) {
    const char c = s[i];
    if (c == 'h') {
      ++i;
      directive.length = Length::h;
      if (i < s.size() && s[i] == 'h') {
        ++i;
        directive.length = Length::hh;
      }
    } else if (c == 'l') {
      ++i;
      directive.length = Length::l;
      if (i < s.size() && s[i] == 'l') {
        ++i;
        directive.length = Length::ll;
      }
    } else if (c == 'q' || c == 'L' || c == 'z' || c == 'j' || c == 't') {
      ++i;
      directive.length = Length::big;
    }
  }
  // A "%" or "%5" at the very end of the format ends here, and the rest of the format is kept as
  // written.
  if (i >= s.size()) return "incomplete conversion";
  directive.conversion = s[i++];
  // i is already past the letter, so the unknown letter is part of the text kept as written.
  if (!familyOf(directive.conversion)) return "unknown conversion";
  return std::nullopt;
}

void pad(std::string& out, std::string_view prefix, std::string_view body, std::size_t length,
         const Directive& directive, bool zeroAllowed) {
  // length is what the caller counts, not bytes. For example, "%05d" of -42 gives prefix "-",
  // digits "42", length 3 and fill 2, so the output is "-0042".
  const std::size_t fill = directive.width > length ? directive.width - length : 0;
  // Left alignment wins over the zero flag, and zeros go between the sign or radix prefix and the
  // digits.
  if (directive.leftAlign) {
    out += prefix;
    out += body;
    out.append(fill, ' ');
  } else if (directive.zeroPad && zeroAllowed) {
    out += prefix;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += prefix;
    out += body;
  }
}

// Zero padding is never allowed for text, and the UTF-16 length is only computed when a width asks
// for padding.
void formatText(std::string& out, const std::string& text, const Directive& directive) {
  // Widths count UTF-16 units, as the platform's formatter does.
  pad(out, {}, text, directive.width > 0 ? unicode::utf16Length(text) : 0, directive, false);
}

void formatInteger(std::string& out, bool negative, std::uint64_t magnitude, const Directive& directive,
                   bool isSigned) {
  int base = 10;
  if (directive.conversion == 'x' || directive.conversion == 'X')
    base = 16;
  else if (directive.conversion == 'o')
    base = 8;
  // A 64-bit value needs at most 22 octal digits, so 32 bytes always hold the digits.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base).ptr;
  std::string digits(buffer, end);
  if (directive.conversion == 'X')
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
  if (directive.precision) {
    // Precision is the minimum number of digits; ".0" prints zero as nothing.
    if (*directive.precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < *directive.precision) digits.insert(0, *directive.precision - digits.size(), '0');
  }
  std::string prefix;
  if (negative)
    prefix = "-";
  else if (isSigned && directive.plus)
    prefix = "+";
  else if (isSigned && directive.space)
    prefix = " ";
  // The radix mark is added only for a nonzero value. Octal gets a leading 0 only when the digits
  // lack one, so "%#.3o" of 8 stays "010".
  if (directive.alternate && magnitude != 0) {
    if (base == 16)
      prefix += directive.conversion == 'X' ? "0X" : "0x";
    else if (base == 8 && (digits.empty() || digits[0] != '0'))
      digits.insert(0, "0");
  }
  // Any precision disables zero fill: "%08.3d" of 5 gives five spaces and then "005".
  pad(out, prefix, digits, prefix.size() + digits.size(), directive, !directive.precision);
}

void formatSigned(std::string& out, std::int64_t value, const Directive& directive) {
  const bool negative = value < 0;
  // The negation is done in unsigned arithmetic, so INT64_MIN yields 9223372036854775808 without
  // signed overflow.
  const std::uint64_t magnitude = negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  formatInteger(out, negative, magnitude, directive, true);
}

void formatUnsigned(std::string& out, std::int64_t value, const Directive& directive) {
  auto bits = static_cast<std::uint64_t>(value);  // two's complement
  // A negative value is cut to the width of its length modifier: "%x" of -1 prints ffffffff,
  // "%hhx" prints ff, and "%lx" prints sixteen f.
  if (value < 0) {
    switch (directive.length) {
      case Length::hh: bits &= 0xFFu; break;
      case Length::h: bits &= 0xFFFFu; break;
      case Length::none: bits &= 0xFFFFFFFFu; break;
      case Length::l:
      case Length::ll:
      case Length::big: break;
    }
  }
  formatInteger(out, false, bits, directive, false);
}

void formatReal(std::string& out, double value, const Directive& directive) {
  const char c = directive.conversion;
  const bool upper = c == 'F' || c == 'E' || c == 'G';
  // signbit rather than a comparison, so -0.0 keeps its "-" sign.
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  std::string body;
  if (std::isnan(value) || std::isinf(value)) {
    body = std::isnan(value) ? "nan" : "inf";
  } else {
    const int precision = static_cast<int>(directive.precision.value_or(6));
    std::chars_format style = std::chars_format::fixed;
    if (c == 'e' || c == 'E')
      style = std::chars_format::scientific;
    else if (c == 'g' || c == 'G')
      style = std::chars_format::general;
    // Fixed notation of the largest double needs 309 digits before the point.
    body.resize(330 + static_cast<std::size_t>(precision));
    // The buffer is 330 plus the precision. With precision at most 4096 it fits the largest
    // fixed-notation value, so the conversion does not run out of room.
    const auto result = std::to_chars(body.data(), body.data() + body.size(), magnitude, style, precision);
    body.resize(static_cast<std::size_t>(result.ptr - body.data()));
    // "#" adds a point only in fixed style: "%#.0f" of 3 prints "3.".
    if (directive.alternate && body.find('.') == std::string::npos && style == std::chars_format::fixed) body += '.';
  }
  // Uppercasing also turns "inf" and "nan" into "INF" and "NAN", and the exponent's "e" into "E".
  if (upper) {
    std::transform(body.begin(), body.end(), body.begin(),
                   [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; });
  }
  std::string prefix;
  if (negative)
    prefix = "-";
  else if (directive.plus)
    prefix = "+";
  else if (directive.space)
    prefix = " ";
  pad(out, prefix, body, prefix.size() + body.size(), directive, std::isfinite(value));
}

}  // namespace

// This relies on the alternative order of value_: index 0 is text, 1 and 2 are the two integer
// kinds, and any other index is real.
FormatArgument::Kind FormatArgument::kind() const {
  switch (value_.index()) {
    case 0: return Kind::text;
    case 1:
    case 2: return Kind::integer;
    default: return Kind::real;
  }
}

FormatResult formatString(std::string_view format, std::span<const FormatArgument> arguments) {
  FormatResult result;
  std::string& out = result.text;
  out.reserve(format.size() + 16 * arguments.size());
  // The counter moves only for conversions without a position, so "%2$s %s" takes argument 2 and
  // then argument 1.
  std::size_t nextArgument = 1;
  std::size_t i = 0;
  while (i < format.size()) {
    const auto percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out += format.substr(i);
      break;
    }
    out += format.substr(i, percent - i);
    if (percent + 1 < format.size() && format[percent + 1] == '%') {
      out += '%';
      i = percent + 2;
      continue;
    }
    i = percent + 1;
    Directive directive;
    const std::optional<std::string> problem = parseDirective(format, i, directive);
    // The span runs from the "%" to where parsing stopped, and it is what a reported conversion
    // leaves in the output.
    const std::string_view written = format.substr(percent, i - percent);
    const auto report = [&](const std::string& what) {
      out += written;
      // A problem line reads, for example, "%y at 4: unknown conversion", where 4 is the byte
      // offset of the "%".
      result.problems.push_back(std::string(written) + " at " + std::to_string(percent) + ": " + what);
    };
    if (problem) {
      report(*problem);
      continue;
    }
    const std::size_t position = directive.position ? directive.position : nextArgument++;
    if (position > arguments.size()) {
      report("no argument " + std::to_string(position) + " (" + std::to_string(arguments.size()) + " given)");
      continue;
    }
    const FormatArgument& argument = arguments[position - 1];
    // This cannot be empty here, since parseDirective reports an unknown conversion as a problem.
    const Family family = *familyOf(directive.conversion);
    const auto mismatch = [&] {
      report("argument " + std::to_string(position) + " is " + describe(argument.kind()) + ", not " + wanted(family));
    };
    switch (family) {
      case Family::text:
        if (const std::string* text = argument.text())
          formatText(out, *text, directive);
        else
          mismatch();
        break;
      case Family::signedInteger:
        // A signed conversion also prints an unsigned argument without a sign, so values above
        // INT64_MAX stay positive.
        if (const std::int64_t* v = argument.signedInteger())
          formatSigned(out, *v, directive);
        else if (const std::uint64_t* u = argument.unsignedInteger())
          formatInteger(out, false, *u, directive, true);
        else
          mismatch();
        break;
      case Family::unsignedInteger:
        // A signed argument under an unsigned conversion goes through the masking of negative
        // values. Integers cross between the two integer families, but text and real never do.
        if (const std::int64_t* v = argument.signedInteger())
          formatUnsigned(out, *v, directive);
        else if (const std::uint64_t* u = argument.unsignedInteger())
          formatInteger(out, false, *u, directive, false);
        else
          mismatch();
        break;
      case Family::real:
        if (const double* v = argument.real())
          formatReal(out, *v, directive);
        else
          mismatch();
        break;
    }
  }
  return result;
}

}  // namespace platform
