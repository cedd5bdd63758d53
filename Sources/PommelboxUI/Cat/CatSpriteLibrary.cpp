/*
 * Loads a sprite folder's manifest and serves each clip frame as a decoded bitmap and as a small
 * alpha mask, both cached by the frame's file name. bundled only builds the folder path and calls
 * load, which reads and parses the manifest; any failure there gives callers nullptr. image and
 * mask both resolve a (clip, frame) pair through frameName. mask builds its mask from image, so
 * the first mask request for a frame also fills the image cache. The image cache is bounded by
 * clearing it, while masks are never removed, which keeps the pointers mask returns valid.
 */
#include "PommelboxUI/Cat/CatSpriteLibrary.h"

#include <algorithm>
#include <vector>

#include "Platform/Foundation/Files.h"
#include "Platform/Views/Bitmap.h"

namespace pommelbox {

namespace {

// Frame names come from the manifest, which is data: they may name files in
// subfolders, but never a path that leaves the sprite folder.
bool staysInsideFolder(std::string_view name) {
  // Empty names, absolute paths and names holding a NUL byte are refused before any segment is
  // looked at.
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Uses <= so the segment after the last slash is checked too: for "a/.." the segments are "a" (0
  // to 1) and then ".." (2 to 4), which fails. Empty and "." segments pass.
  while (start <= name.size()) {
    // find gives npos once no slash is left, and min clamps that to the name's end, so the last
    // segment runs to the end of the name.
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::shared_ptr<CatSpriteLibrary> CatSpriteLibrary::bundled(const std::optional<std::string>& resources) {
  // Without a resources folder there is nothing to look in, so there is no library.
  if (!resources) return nullptr;
  return load(platform::files::join(*resources, folderName));
}

std::shared_ptr<CatSpriteLibrary> CatSpriteLibrary::load(const std::string& folder) {
  const platform::Result<std::string> bytes = platform::files::readFile(platform::files::join(folder, manifestName));
  // A manifest that cannot be read gives no library, just as an unparsable one does.
  if (!bytes) return nullptr;
  std::optional<CatSpriteManifest> manifest = CatSpriteManifest::parse(*bytes);
  if (!manifest) return nullptr;
  return std::make_shared<CatSpriteLibrary>(std::move(*manifest), folder);
}

CatSpriteLibrary::CatSpriteLibrary(CatSpriteManifest manifest, std::string root)
    : manifest_(std::move(manifest)), root_(std::move(root)) {}

const std::string* CatSpriteLibrary::frameName(std::string_view clip, std::int64_t frame) const {
  const CatSpriteClip* found = manifest_.clip(clip);
  // The negative check comes first so the cast to unsigned cannot wrap; in a clip of 3 frames,
  // frame 3 and frame -1 both give nullptr.
  if (found == nullptr || frame < 0 || static_cast<std::uint64_t>(frame) >= found->frames.size()) return nullptr;
  return &found->frames[static_cast<std::size_t>(frame)];
}

std::shared_ptr<const platform::views::Bitmap> CatSpriteLibrary::image(std::string_view clip, std::int64_t frame) {
  const std::string* name = frameName(clip, frame);
  if (name == nullptr) return nullptr;
  // The cache is looked up before the path check: only names that passed that check were ever
  // stored, so a hit needs no recheck.
  if (const auto cached = images_.find(*name); cached != images_.end()) return cached->second;
  // Checked before the name is joined to the root or any file is read.
  if (!staysInsideFolder(*name)) return nullptr;

  const platform::Result<std::string> bytes = platform::files::readFile(platform::files::join(root_, *name));
  if (!bytes) return nullptr;
  std::optional<platform::views::Bitmap> decoded =
      platform::views::Bitmap::decodePng(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (!decoded) return nullptr;

  // Starting over instead of evicting one by one keeps the bound without
  // bookkeeping; the frames of the clip on screen come back at once.
  if (images_.size() >= imageCacheLimit) images_.clear();
  // Clearing drops only the map's references; bitmaps already handed out stay alive with their
  // holders.
  auto bitmap = std::make_shared<const platform::views::Bitmap>(std::move(*decoded));
  images_.emplace(*name, bitmap);
  return bitmap;
}

const CatAlphaMask* CatSpriteLibrary::mask(std::string_view clip, std::int64_t frame) {
  const std::string* name = frameName(clip, frame);
  if (name == nullptr) return nullptr;
  if (const auto cached = masks_.find(*name); cached != masks_.end()) return &cached->second;

  // Goes through image, which repeats the frame lookup and may read and decode the file; a failure
  // leaves neither cache changed.
  const std::shared_ptr<const platform::views::Bitmap> bitmap = image(clip, frame);
  if (!bitmap) return nullptr;
  std::optional<std::vector<std::uint8_t>> alpha = bitmap->alphaMask(maskSide, maskSide);
  if (!alpha) return nullptr;
  std::optional<CatAlphaMask> made = CatAlphaMask::make(maskSide, maskSide, std::move(*alpha));
  if (!made) return nullptr;
  // emplace returns the new element, and its address stays stable because unordered_map never
  // moves elements and masks_ is never erased.
  return &masks_.emplace(*name, std::move(*made)).first->second;
}

}  // namespace pommelbox
