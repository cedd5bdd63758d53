// A feature's global hot key is kept in the defaults as "code:names", a text
// any other process or a hand edit can change: every text must decode or be
// refused, and what decodes must encode to a text that decodes to the same
// key (and is already in the written form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PommelboxCore/Pro/ProShortcutStore.h"

using pommelbox::ProShortcutStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto key = ProShortcutStore::decode(text);
  if (!key) return 0;
  const std::string encoded = ProShortcutStore::encode(*key);
  const auto again = ProShortcutStore::decode(encoded);
  if (!again || !(*again == *key)) std::abort();
  if (ProShortcutStore::encode(*again) != encoded) std::abort();
  return 0;
}
