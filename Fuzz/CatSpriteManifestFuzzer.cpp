// The sprite folder's manifest can be replaced by the user (custom cats), so
// it is outside data: any bytes give no manifest or clips that keep their
// promises (frames present, one duration each within 0.02...2.0 s, a scale
// above zero), listed in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PommelboxCore/Cat/CatSpriteManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto manifest = pommelbox::CatSpriteManifest::parse(bytes);
  if (!manifest) return 0;
  if (manifest->clips().empty()) std::abort();
  for (const auto& [name, clip] : manifest->clips()) {
    if (clip.name != name || manifest->clip(name) != &clip) std::abort();
    if (clip.frames.empty() || clip.durations.size() != clip.frames.size()) std::abort();
    for (double duration : clip.durations) {
      if (!(duration >= 0.02 && duration <= 2.0)) std::abort();
    }
    if (!(clip.scale > 0)) std::abort();
  }
  const auto names = manifest->clipNames();
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (!(names[i - 1] < names[i])) std::abort();
  }
  return 0;
}
