#pragma once
// Audio profiles: when a trigger device arrives, make given devices the
// default output and input and/or set the output volume. The planner decides
// which profiles fire for one change of the device list; it performs nothing.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Audio/AudioState.h"

namespace platform::json {
class ObjectReader;
}  // namespace platform::json

namespace pommelbox {

struct AudioProfile {
  // Clamps `volume` into 0...100 when present.
  AudioProfile(platform::Uuid id, std::string triggerUID, std::string triggerName,
               std::optional<std::string> outputUID = std::nullopt,
               std::optional<std::string> outputName = std::nullopt, std::optional<std::string> inputUID = std::nullopt,
               std::optional<std::string> inputName = std::nullopt, std::optional<std::int64_t> volume = std::nullopt);

  platform::Uuid id;
  std::string triggerUID;  // any device, output or input
  std::string triggerName;
  std::optional<std::string> outputUID;
  std::optional<std::string> outputName;
  std::optional<std::string> inputUID;
  std::optional<std::string> inputName;
  std::optional<std::int64_t> volume;  // percent; a decoded value is not clamped

  bool operator==(const AudioProfile&) const = default;
};

// JSON form with absent optionals left out (never null); the JSON writer
// orders the keys.
// Decoding throws platform::json::DecodeError for a missing required key, a
// wrong type or a bad identifier; missing or null optionals read as absent.
void to_json(platform::json::Value& j, const AudioProfile& profile);
AudioProfile audioProfileFromJSON(const platform::json::ObjectReader& reader);

namespace AudioProfileAction {
struct SetOutput {
  std::string uid;
  bool operator==(const SetOutput&) const = default;
};
struct SetInput {
  std::string uid;
  bool operator==(const SetInput&) const = default;
};
struct SetVolume {
  std::string uid;
  std::int64_t percent = 0;
  bool operator==(const SetVolume&) const = default;
};
}  // namespace AudioProfileAction

using AudioProfileActionValue =
    std::variant<AudioProfileAction::SetOutput, AudioProfileAction::SetInput, AudioProfileAction::SetVolume>;

namespace AudioProfilePlanner {

struct Plan {
  std::vector<AudioProfileActionValue> actions;  // carry out in order
  std::vector<AudioProfile> applied;             // profiles that produced an action
  bool operator==(const Plan&) const = default;
};

Plan plan(const std::set<std::string>& previous, const AudioState& current, const std::vector<AudioProfile>& profiles);

}  // namespace AudioProfilePlanner

}  // namespace pommelbox
