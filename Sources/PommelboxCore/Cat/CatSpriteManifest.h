#pragma once
// The cat's sprite manifest ("manifest.json" of the sprite folder): named
// clips with their frames in play order, the time each frame shows and a
// drawing scale.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pommelbox {

struct CatSpriteClip {
  std::string name;
  std::vector<std::string> frames;  // never empty
  std::vector<double> durations;    // seconds, one per frame, each within 0.02...2.0
  double scale = 1;                 // above 0
  bool operator==(const CatSpriteClip&) const = default;
};

class CatSpriteManifest {
 public:
  // None when the file cannot be used: not JSON, no "states" object, or no
  // valid clip. Bad clips are skipped; the others are kept.
  static std::optional<CatSpriteManifest> parse(std::string_view bytes);

  explicit CatSpriteManifest(std::map<std::string, CatSpriteClip, std::less<>> clips) : clips_(std::move(clips)) {}

  const std::map<std::string, CatSpriteClip, std::less<>>& clips() const { return clips_; }
  // Looking a clip up never allocates: the timeline calls this per frame.
  const CatSpriteClip* clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
  }
  // Sorted in ascending string order.
  std::vector<std::string> clipNames() const;

  bool operator==(const CatSpriteManifest&) const = default;

 private:
  std::map<std::string, CatSpriteClip, std::less<>> clips_;
};

}  // namespace pommelbox
