// Text tables ship with the app, but a damaged or hand-edited one must still
// only ever read as a table or as nothing: any bytes give a table of
// well-formed UTF-8 texts or none with a reason, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Platform/Foundation/StringsFile.h"
#include "Platform/Foundation/Unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto table = platform::strings_file::parse(input);
  if (!table) {
    if (table.error().message.empty()) std::abort();
    return 0;
  }
  for (const auto& [key, text] : *table) {
    if (!platform::unicode::isValidUtf8(key) || !platform::unicode::isValidUtf8(text)) std::abort();
  }
  return 0;
}
