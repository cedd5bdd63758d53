#include "PommelboxCore/Cat/CatSpriteManifest.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Json.h"

namespace pommelbox {

namespace {

using json = nlohmann::json;
using platform::json::findMember;

std::optional<CatSpriteClip> readClip(const std::string& name, const json& value) {
  if (!value.is_object()) return std::nullopt;
  const json* frames = findMember(value, "frames");
  if (frames == nullptr || !frames->is_array() || frames->empty()) return std::nullopt;
  const json* durations = findMember(value, "durations");
  if (durations == nullptr || !durations->is_array() || durations->size() != frames->size()) return std::nullopt;
  CatSpriteClip clip;
  clip.name = name;
  for (const json& f : *frames) {
    if (!f.is_string()) return std::nullopt;
    clip.frames.push_back(f.get<std::string>());
  }
  for (const json& d : *durations) {
    if (!d.is_number()) return std::nullopt;
    const double seconds = d.get<double>() / 1000.0;
    clip.durations.push_back(std::isnan(seconds) ? 0.02 : std::clamp(seconds, 0.02, 2.0));
  }
  if (const json* scale = findMember(value, "scale"); scale != nullptr && scale->is_number()) {
    const double s = scale->get<double>();
    if (std::isfinite(s) && s > 0) clip.scale = s;
  }
  return clip;
}

}  // namespace

std::optional<CatSpriteManifest> CatSpriteManifest::parse(std::string_view bytes) {
  const std::optional<json> root = platform::json::parse(bytes);
  if (!root || !root->is_object()) return std::nullopt;
  const json* states = findMember(*root, "states");
  if (states == nullptr || !states->is_object()) return std::nullopt;
  std::map<std::string, CatSpriteClip, std::less<>> clips;
  for (const auto& [name, value] : states->items()) {
    if (auto clip = readClip(name, value)) clips.emplace(name, std::move(*clip));
  }
  if (clips.empty()) return std::nullopt;
  return CatSpriteManifest(std::move(clips));
}

std::vector<std::string> CatSpriteManifest::clipNames() const {
  std::vector<std::string> names;
  for (const auto& [name, clip] : clips_) names.push_back(name);
  return names;  // std::map keeps them in ascending order
}

}  // namespace pommelbox
