// JSON is how every settings file, defaults domain and distributed
// notification reaches us: any text parses or is refused (with a reason),
// what parses encodes to a text that parses to the same value, and a
// property list read from JSON writes back to JSON that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto value = json::parse(text)) {
    for (auto style : {json::Style::compact, json::Style::pretty}) {
      const auto encoded = json::encode(*value, style);
      const auto again = json::parse(encoded);
      if (!again || json::encode(*again, style) != encoded) std::abort();
    }
  } else if (value.error().message.empty()) {
    std::abort();
  }
  if (auto plist = PlistValue::fromJSON(std::string(text))) {
    for (bool pretty : {false, true}) {
      const auto again = PlistValue::fromJSON(plist->toJSON(pretty));
      if (!again || !(*again == *plist)) std::abort();
    }
  }
  return 0;
}
