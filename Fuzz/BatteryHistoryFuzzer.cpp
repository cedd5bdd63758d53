// "battery-history.json" sits in the user's folder and may be damaged or
// written by another version: decoding any JSON gives the entries or throws,
// and what decodes encodes back to a document that decodes the same. Day
// keys of any text give a date or none, and a date of our era has a key that
// reads back to the same day (keys carry no era).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Battery/BatteryHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto calendar = platform::Calendar::gregorian("Asia/Seoul");
  const auto checkDay = [](std::string_view key) {
    const auto date = pommelbox::BatteryHistory::date(key, calendar);
    if (!date) return;
    if (!std::isfinite(*date)) std::abort();
    if (*date < -62135596800.0 + 86400) return;  // before 0001-01-02
    const auto again = pommelbox::BatteryHistory::date(pommelbox::BatteryHistory::dayKey(*date, calendar), calendar);
    if (!again || *again != *date) std::abort();
  };
  if (size < 64) checkDay(text);
  const auto document = platform::json::parse(text);
  if (!document) return 0;
  std::vector<pommelbox::BatteryHistoryEntry> entries;
  try {
    entries = pommelbox::BatteryHistory::decodeFile(*document);
  } catch (const platform::json::DecodeError&) {
    return 0;
  }
  for (const auto& entry : entries) checkDay(entry.day);
  const auto encoded = platform::json::encode(pommelbox::BatteryHistory::encodeFile(entries));
  const auto reread = platform::json::parse(encoded);
  if (!reread || pommelbox::BatteryHistory::decodeFile(*reread) != entries) std::abort();
  return 0;
}
