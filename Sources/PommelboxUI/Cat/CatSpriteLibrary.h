#pragma once
// The cat's pictures: the sprite manifest of the app's "CatSprites"
// resource folder, with frame images decoded on first use and a small alpha
// mask per frame for hit testing. Without a usable folder there is no
// library and the cat is drawn as vectors instead.
//
// Main thread only: the caches are unsynchronised.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PommelboxCore/Cat/CatGaze.h"
#include "PommelboxCore/Cat/CatSpriteManifest.h"

namespace platform::views {
struct Bitmap;
}

namespace pommelbox {

class CatSpriteLibrary {
 public:
  static constexpr const char* folderName = "CatSprites";
  static constexpr const char* manifestName = "manifest.json";
  static constexpr int maskSide = 48;
  // Decoded frames kept at most; the cache starts over when it is full.
  static constexpr std::size_t imageCacheLimit = 90;

  // From the app's resources (PlatformServices::resourcesFolder()); none
  // without them, or on any failure.
  static std::shared_ptr<CatSpriteLibrary> bundled(const std::optional<std::string>& resources);
  // From a sprite folder holding "manifest.json"; none when the manifest is
  // missing, unreadable or unusable.
  static std::shared_ptr<CatSpriteLibrary> load(const std::string& folder);

  CatSpriteLibrary(CatSpriteManifest manifest, std::string root);
  CatSpriteLibrary(const CatSpriteLibrary&) = delete;
  CatSpriteLibrary& operator=(const CatSpriteLibrary&) = delete;

  const CatSpriteManifest& manifest() const { return manifest_; }

  // The frame's picture; none for an unknown clip, an index outside the
  // clip, or a file that is missing, undecodable or named outside the
  // sprite folder. Failures are not remembered, so a file that appears
  // later is found.
  std::shared_ptr<const platform::views::Bitmap> image(std::string_view clip, std::int64_t frame);
  // The frame's 48 x 48 opacity, top row first; none when its image is.
  // Valid for the library's lifetime.
  const CatAlphaMask* mask(std::string_view clip, std::int64_t frame);

 private:
  const std::string* frameName(std::string_view clip, std::int64_t frame) const;

  const CatSpriteManifest manifest_;
  const std::string root_;
  // Keyed by frame file name, so clips sharing a file share one entry.
  std::unordered_map<std::string, std::shared_ptr<const platform::views::Bitmap>> images_;
  std::unordered_map<std::string, CatAlphaMask> masks_;
};

}  // namespace pommelbox
