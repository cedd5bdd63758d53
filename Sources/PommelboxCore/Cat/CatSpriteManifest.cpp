/*
 * Reads the sprite manifest JSON into a manifest. Each member of "states" goes through readClip,
 * which yields a clip of frame names and per-frame durations or nothing. Clips that fail are
 * dropped, and the rest are stored in a map ordered by name. A manifest with no usable clip is
 * refused.
 */
#include "PommelboxCore/Cat/CatSpriteManifest.h"

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/JsonValue.h"

namespace pommelbox {

namespace {

using platform::json::elements;
using platform::json::findMember;
using platform::json::Value;

std::optional<CatSpriteClip> readClip(std::string_view name, const Value& value) {
  const std::vector<const Value*> frames = elements(findMember(value, "frames"));
  // A missing or empty "frames" list makes the clip unusable.
  if (frames.empty()) return std::nullopt;
  const std::vector<const Value*> durations = elements(findMember(value, "durations"));
  // Frames and durations must pair one to one; a mismatched clip is dropped whole.
  if (durations.size() != frames.size()) return std::nullopt;
  CatSpriteClip clip;
  clip.name = name;
  for (const Value* f : frames) {
    const std::string* frame = platform::json::textValue(f);
    // One frame entry that is not text drops the whole clip.
    if (frame == nullptr) return std::nullopt;
    clip.frames.push_back(*frame);
  }
  for (const Value* d : durations) {
    const std::optional<double> milliseconds = platform::json::numberValue(d);
    if (!milliseconds) return std::nullopt;
    // The file gives milliseconds: 50 becomes 0.05 s, 5 becomes 0.02 and 5000 becomes 2.0; NaN
    // takes the shortest time.
    const double seconds = *milliseconds / 1000.0;
    clip.durations.push_back(std::isnan(seconds) ? 0.02 : std::clamp(seconds, 0.02, 2.0));
  }
  if (const std::optional<double> s = platform::json::numberValue(findMember(value, "scale"))) {
    // A missing, non-finite or non-positive scale leaves the default of 1.
    if (std::isfinite(*s) && *s > 0) clip.scale = *s;
  }
  return clip;
}

}  // namespace

std::optional<CatSpriteManifest> CatSpriteManifest::parse(std::string_view bytes) {
  const platform::Result<Value> root = platform::json::parse(bytes);
  if (!root) return std::nullopt;
  std::map<std::string, CatSpriteClip, std::less<>> clips;
  for (const auto& [name, value] : platform::json::members(findMember(*root, "states"))) {
    // If a name occurs twice, emplace keeps the first usable clip.
    if (auto clip = readClip(name, *value)) clips.emplace(name, std::move(*clip));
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
