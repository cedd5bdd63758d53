// The system's symbolic hot keys are another program's preferences, read
// as they are: any value stored under "AppleSymbolicHotKeys" must be judged
// without a crash, and ids it lacks must be judged by the stock entries. The
// first three bytes pick the key being checked; the rest is the domain's
// value in its JSON form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"

using platform::PlistValue;
namespace conflict = pommelbox::SystemShortcutConflict;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const pommelbox::ShortcutKey key{static_cast<std::uint16_t>(data[0] | (data[1] << 8)),
                                   pommelbox::ModifierSet::fromBits(data[2])};
  const std::optional<PlistValue> value =
      PlistValue::fromJSON(std::string(reinterpret_cast<const char*>(data + 3), size - 3));
  if (!value) return 0;

  const auto domain = platform::DefaultsDomain::ephemeral("com.apple.symbolichotkeys");
  if (!domain->set("AppleSymbolicHotKeys", *value)) return 0;
  const std::optional<PlistValue> stored = domain->object("AppleSymbolicHotKeys");
  if (!stored || !(*stored == *value)) std::abort();
  // The JSON form is the file form: what was stored must read back the same.
  const std::optional<PlistValue> reread = PlistValue::fromJSON(stored->toJSON());
  if (!reread || !(*reread == *value)) std::abort();

  const PlistValue::Dictionary* hotKeys = stored->dictionary();
  if (!hotKeys) return 0;
  const bool found = conflict::conflicts(key, *hotKeys);
  if (!hotKeys->contains("60") && !hotKeys->contains("61") &&
      found != conflict::conflicts(key, conflict::stockDefaults())) {
    std::abort();
  }
  return 0;
}
