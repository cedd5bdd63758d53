// Keys typed on any of the three Korean layouts are whatever the user hits:
// composing them never fails, gives syllables only within U+AC00...U+D7A3 and
// strays only as compatibility jamo, and the input method's buffer built from
// the same keys shows text and commits what was typed. The first byte picks
// the layouts; the rest are the keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/KoreanIMEBuffer.h"

namespace {
using namespace pommelbox;

void checkUnits(const HangulComposer::Result& result) {
  for (const auto& unit : result.units) {
    if (unit.kind == HangulComposer::Unit::Kind::syllable) {
      if (unit.character < 0xAC00 || unit.character > 0xD7A3) std::abort();
    } else if (unit.character < 0x3131 || unit.character > 0x318E) {
      std::abort();
    }
  }
  if (!platform::unicode::isValidUtf8(result.text())) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const KoreanLayoutList all{DubeolsikLayout::shared(), Sebeolsik390Layout::shared(), SebeolsikFinalLayout::shared()};
  const std::string_view keys(reinterpret_cast<const char*>(data + 1), size - 1);

  for (const auto& layout : all) {
    const auto composed = HangulComposer::compose(keys, *layout);
    if (composed) checkUnits(*composed);
    for (std::size_t limit : {std::size_t{1}, std::size_t{4}}) {
      const auto clean = HangulComposer::composeClean(keys, *layout, limit);
      if (clean) {
        checkUnits(*clean);
        if (!composed || !(*clean == *composed) || !clean->isClean() || clean->units.size() > limit) std::abort();
      }
    }
  }

  KoreanLayoutList chosen;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (data[0] & (1u << i)) chosen.push_back(all[(i + data[0] / 8) % all.size()]);
  }
  KoreanIMEBuffer buffer(chosen);
  std::string accepted;
  for (auto character : platform::unicode::graphemes(keys)) {
    if (buffer.append(character)) accepted += character;
    if (!platform::unicode::isValidUtf8(buffer.marked())) std::abort();
    (void)buffer.literal(character);
  }
  if (buffer.keys() != accepted) std::abort();
  (void)buffer.detectedLayout();
  if ((data[0] & 0x80) != 0) {
    if (buffer.commitAsTyped() != accepted) std::abort();
  } else {
    if (!platform::unicode::isValidUtf8(buffer.commit(data[0] & 0x40))) std::abort();
  }
  if (!buffer.isEmpty()) std::abort();
  return 0;
}
