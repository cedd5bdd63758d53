// The battery service's registry properties and power-source description are
// dictionaries filled by the system and its drivers; the input is their JSON
// form ({"registry": {...}, "power": {...}}). Whatever they hold, the health
// read from them must be sane: a percentage within 0...100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/Battery/BatteryHealth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto value = platform::PlistValue::fromJSON(text);
  if (!value || !value->dictionary()) return 0;
  const platform::PlistValue::Dictionary* registry = nullptr;
  std::optional<platform::PlistValue::Dictionary> power;
  if (const auto* r = value->member("registry")) registry = r->dictionary();
  if (const auto* p = value->member("power"); p && p->dictionary()) power = *p->dictionary();
  const auto health = pommelbox::BatteryHealthParser::parse(registry ? *registry : *value->dictionary(), power);
  if (health) {
    if (auto percent = health->healthPercent(); percent && (*percent < 0 || *percent > 100)) std::abort();
  }
  return 0;
}
