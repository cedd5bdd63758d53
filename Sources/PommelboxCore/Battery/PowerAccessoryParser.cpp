#include "PommelboxCore/Battery/PowerAccessoryParser.h"

#include <array>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Battery/NumericText.h"

namespace pommelbox::PowerAccessoryParser {

namespace {

// Tabs and the Unicode space separators (Zs), as UTF-8.
constexpr std::array<std::string_view, 18> kBlanks{
    "\t",       " ",        "\u00A0",   "\u1680",   "\u2000",   "\u2001",   "\u2002",
    "\u2003",   "\u2004",   "\u2005",   "\u2006",   "\u2007",   "\u2008",   "\u2009",
    "\u200A",   "\u202F",   "\u205F",   "\u3000"};

std::string_view trimmed(std::string_view s) {
  bool changed = true;
  while (changed && !s.empty()) {
    changed = false;
    for (std::string_view b : kBlanks) {
      if (s.starts_with(b)) {
        s.remove_prefix(b.size());
        changed = true;
      }
      if (s.ends_with(b)) {
        s.remove_suffix(b.size());
        changed = true;
      }
    }
  }
  return s;
}

}  // namespace

std::vector<BatteryReading> parse(std::string_view text) {
  constexpr std::string_view kOpener = " (id=";
  std::vector<BatteryReading> readings;
  for (std::string_view raw : platform::unicode::lines(text)) {
    const std::string_view line = trimmed(raw);
    if (!line.starts_with('-') || line.starts_with("-InternalBattery")) continue;
    const std::size_t opener = line.rfind(kOpener);
    if (opener == line.npos) continue;
    const std::size_t idStart = opener + kOpener.size();
    const std::size_t closer = line.find(')', idStart);
    if (closer == line.npos) continue;
    const std::size_t percentSign = line.find('%', closer + 1);
    if (percentSign == line.npos) continue;
    // The opener starts with a space, so it can never overlap the leading "-".
    const std::string_view name = trimmed(line.substr(1, opener - 1));
    if (name.empty()) continue;
    const auto level = integerFromNumericCharacters(line.substr(closer + 1, percentSign - closer - 1));
    if (!level || *level > 100) continue;
    const std::string state = platform::unicode::lowercased(line.substr(percentSign));
    const bool charging = state.find("charging") != state.npos && state.find("discharging") == state.npos;
    readings.emplace_back("accps:" + std::string(line.substr(idStart, closer - idStart)), std::string(name),
                          guessBatteryDeviceKind(name), *level, charging);
  }
  return readings;
}

}  // namespace pommelbox::PowerAccessoryParser
