// Formats come from translation files, which translators (or an attacker who
// can write one) control, and are filled with arguments of any kind: any
// format with any arguments gives a text and problems, never a read past the
// arguments or an unbounded output. The input is the format, a NUL, then one
// argument per following byte group.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::FormatArgument;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view format = input.substr(0, split);
  std::string_view rest = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

  std::vector<FormatArgument> arguments;
  std::size_t argumentBytes = 0;
  while (rest.size() >= 9 && arguments.size() < 16) {
    const auto tag = static_cast<unsigned char>(rest[0]);
    std::uint64_t bits = 0;
    std::memcpy(&bits, rest.data() + 1, sizeof bits);
    rest.remove_prefix(9);
    switch (tag % 4) {
      case 0: {
        const std::size_t length = std::min<std::size_t>(bits % 64, rest.size());
        arguments.emplace_back(std::string(rest.substr(0, length)));
        argumentBytes += length;
        rest.remove_prefix(length);
        break;
      }
      case 1: arguments.emplace_back(static_cast<std::int64_t>(bits)); break;
      case 2: arguments.emplace_back(bits); break;
      default: {
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        arguments.emplace_back(real);
      }
    }
  }

  const auto result = platform::formatString(format, arguments);
  if (format.find('%') == std::string_view::npos && (result.text != format || !result.complete())) std::abort();
  // A conversion writes at most its width or precision (4096) plus the value
  // itself; a real in %f is at most ~310 digits before the point.
  const std::size_t conversions = static_cast<std::size_t>(std::count(format.begin(), format.end(), '%'));
  if (result.text.size() > format.size() + conversions * (2 * 4096 + 400 + argumentBytes)) std::abort();
  return 0;
}
