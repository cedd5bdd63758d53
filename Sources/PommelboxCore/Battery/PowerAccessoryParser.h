#pragma once
// Battery levels of power accessories, read from the power-management tool's
// accessory list ("pmset -g accps").

#include <string_view>
#include <vector>

#include "PommelboxCore/Battery/BatteryReading.h"

namespace pommelbox::PowerAccessoryParser {

// One reading per accessory line, in line order; the internal battery's line
// and every line that does not fit are skipped. Never throws.
std::vector<BatteryReading> parse(std::string_view text);

}  // namespace pommelbox::PowerAccessoryParser
