/*
 * Turns the power tool's accessory listing into battery readings. Only lines starting with "-" are
 * read, and the internal battery's line is skipped. Each such line is split at its last " (id="
 * into a name before it and an id up to the next ")". The level is the text before the first "%"
 * after that, and the remaining text decides whether the accessory is charging.
 */
#include "PommelboxCore/Battery/PowerAccessoryParser.h"

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Battery/NumericText.h"
#include "PommelboxCore/Storage/TextRules.h"

namespace pommelbox::PowerAccessoryParser {

std::vector<BatteryReading> parse(std::string_view text) {
  constexpr std::string_view kOpener = " (id=";
  std::vector<BatteryReading> readings;
  for (std::string_view raw : platform::unicode::lines(text)) {
    const std::string_view line = text_rules::trimmingWhitespace(raw);
    if (!line.starts_with('-') || line.starts_with("-InternalBattery")) continue;
    // The last opener is used, so a name that itself contains " (id=" keeps that text in the name.
    const std::size_t opener = line.rfind(kOpener);
    if (opener == line.npos) continue;
    const std::size_t idStart = opener + kOpener.size();
    const std::size_t closer = line.find(')', idStart);
    if (closer == line.npos) continue;
    const std::size_t percentSign = line.find('%', closer + 1);
    if (percentSign == line.npos) continue;
    // The opener starts with a space, so it can never overlap the leading "-".
    const std::string_view name = text_rules::trimmingWhitespace(line.substr(1, opener - 1));
    if (name.empty()) continue;
    // Only the text between ")" and "%" counts, e.g. "\t85" gives 85; no digits, foreign digits or
    // a level above 100 drop the line.
    const auto level = integerFromNumericCharacters(line.substr(closer + 1, percentSign - closer - 1));
    if (!level || *level > 100) continue;
    const std::string state = platform::unicode::lowercased(line.substr(percentSign));
    // "discharging" contains "charging", so the second test keeps a discharging accessory from
    // counting as charging.
    const bool charging = state.find("charging") != state.npos && state.find("discharging") == state.npos;
    readings.emplace_back("accps:" + std::string(line.substr(idStart, closer - idStart)), std::string(name),
                          guessBatteryDeviceKind(name), *level, charging);
  }
  return readings;
}

}  // namespace pommelbox::PowerAccessoryParser
