/*
 * Writes sprite folders for the cat tests and loads them as libraries. spriteFolder encodes one 48
 * x 48 PNG per frame, named clip_index.png, from a drawing callback, then writes a manifest
 * listing those files with their millisecond durations and loads the folder. fullSpriteFolder
 * supplies the clips the planner uses, minus any left out, each frame the same disc, and passes
 * them to spriteFolder. Write results are discarded, so a failed write shows up only as missing
 * frames or a null library.
 */
#include "CatWorld.h"

#include <algorithm>

#include "Platform/Foundation/Files.h"
#include "Platform/Views/RenderedImage.h"

namespace pommelbox::cat_test {

namespace files = platform::files;

std::shared_ptr<CatSpriteLibrary> spriteFolder(
    const testing_support::TempDir& dir, const std::vector<SpriteClip>& clips,
    const std::function<std::uint32_t(const std::string& clip, int frame, int x, int y)>& draw) {
  const std::string folder = files::join(dir.path(), "CatSprites");
  (void)files::createDirectories(folder);
  std::string json = R"({"states":{)";
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const SpriteClip& clip = clips[i];
    // Clip names go into the JSON unescaped, as with the library tests' manifests.
    json += (i ? "," : "") + ("\"" + clip.name + "\":{\"frames\":[");
    std::string durations;
    for (std::size_t k = 0; k < clip.durations.size(); ++k) {
      const std::string file = clip.name + "_" + std::to_string(k) + ".png";
      json += (k ? "," : "") + ("\"" + file + "\"");
      durations += (k ? "," : "") + std::to_string(clip.durations[k]);
      platform::views::RenderedImage image;
      image.pixelWidth = 48;
      image.pixelHeight = 48;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) image.pixels.push_back(draw(clip.name, static_cast<int>(k), x, y));
      const auto bytes = image.png();
      (void)files::writeAtomically(files::join(folder, file), std::string(bytes->begin(), bytes->end()), 0644);
    }
    json += "],\"durations\":[" + durations + "]}";
  }
  json += "}}";
  (void)files::writeAtomically(files::join(folder, "manifest.json"), json, 0644);
  return CatSpriteLibrary::load(folder);
}

std::shared_ptr<CatSpriteLibrary> fullSpriteFolder(const testing_support::TempDir& dir,
                                                   const std::vector<std::string>& leaveOut) {
  std::vector<SpriteClip> clips;
  const auto add = [&](const std::string& name, int frames) {
    // Names in leaveOut are skipped, so a test can see how the cat copes without, for instance,
    // the jump clips.
    if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end())
      clips.push_back({name, std::vector<int>(static_cast<std::size_t>(frames), 100)});
  };
  add("idle", 4);
  add("gaze", 9);
  add("belly", 6);
  add("sleep", 6);
  add("sleep_alert", 3);
  add("wake", 2);
  add("feed", 2);
  add("affection", 2);
  add("jump_up", 4);
  add("jump_down", 4);
  for (const char* side : {"left", "right"}) {
    add(std::string("walk_") + side, 4);
    add(std::string("run_") + side, 4);
    add(std::string("start_") + side, 2);
    add(std::string("stop_") + side, 2);
    add(std::string("turn_") + side, 2);
  }
  return spriteFolder(dir, clips, [](const std::string&, int, int x, int y) -> std::uint32_t {
    const int dx = x - 24, dy = y - 24;
    // A disc of radius 20 centred at 24, 24, clear outside, so every mask has a round opaque
    // centre.
    return dx * dx + dy * dy <= 20 * 20 ? 0xff8a6ad0 : 0;
  });
}

}  // namespace pommelbox::cat_test
