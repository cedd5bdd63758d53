// The shortcut text form is read from settings written by hand or by older
// versions: any text must parse or be refused, and what parses prints back
// to a text that parses to the same key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PommelboxCore/Keys/ShortcutKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto key = pommelbox::ShortcutKey::fromStorageString(text)) {
    const auto again = pommelbox::ShortcutKey::fromStorageString(key->storageString());
    if (!again || !(*again == *key)) std::abort();
    (void)pommelbox::ShortcutPolicy::isAllowed(*key);
  }
  return 0;
}
