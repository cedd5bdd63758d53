#pragma once
// The JSON form of the rule file: a Config as the root object.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Json.h"
#include "PommelboxCore/Config/Rule.h"

namespace pommelbox::ConfigCoding {

// The text is not JSON or not a Config in the rule file's form: the JSON
// reader's error, naming the field ("rules[2].trigger.key") and the problem
// ("unknown modifier key: fn"). One bad rule fails the whole file.
using DecodingError = platform::json::DecodeError;

// Indented, keys of every object sorted by character code; "switchOnPress"
// appears only for rules where it is false. Throws std::exception when a
// text is not valid UTF-8.
std::string encode(const Config& config);

Config decode(std::string_view json);

// Just the root object's integer "schemaVersion"; none when the text is not
// JSON, the root no object, or the value missing or not an integer.
std::optional<std::int64_t> probeSchemaVersion(std::string_view json);

}  // namespace pommelbox::ConfigCoding
