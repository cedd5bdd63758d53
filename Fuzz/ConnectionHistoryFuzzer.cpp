// "connection-history.json" sits in the user's folder and may be damaged or
// written by another version: decoding any JSON gives the events or throws,
// and what decodes encodes back to a document that decodes the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Devices/ConnectionHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto document = platform::json::parse(text);
  if (!document) return 0;
  std::vector<pommelbox::ConnectionEvent> events;
  try {
    events = pommelbox::ConnectionHistory::decodeFile(*document);
  } catch (const platform::json::DecodeError&) {
    return 0;
  }
  const auto encoded = platform::json::encode(pommelbox::ConnectionHistory::encodeFile(events));
  const auto reread = platform::json::parse(encoded);
  if (!reread || pommelbox::ConnectionHistory::decodeFile(*reread) != events) std::abort();
  static const auto calendar = platform::Calendar::gregorian("UTC");
  std::size_t grouped = 0;
  for (const auto& day : pommelbox::ConnectionHistory::byDay(events, 50, calendar)) grouped += day.events.size();
  if (grouped != std::min<std::size_t>(events.size(), 50)) std::abort();
  return 0;
}
