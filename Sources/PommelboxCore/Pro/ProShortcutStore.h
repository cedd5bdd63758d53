#pragma once
// One global hot key per feature, kept in the defaults as
// "<key code>:<sorted modifier names joined by ','>" under
// "proShortcut.<feature id>".

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Keys/ShortcutKey.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class ProShortcutStore {
 public:
  explicit ProShortcutStore(std::shared_ptr<platform::DefaultsDomain> defaults);

  // None when nothing usable is stored.
  std::optional<ShortcutKey> shortcut(const std::string& featureId) const;
  // None removes the entry. False when the defaults refused the change; the
  // stored shortcut is then what it was.
  [[nodiscard]] bool set(const std::optional<ShortcutKey>& key, const std::string& featureId);

  static std::string defaultsKey(const std::string& featureId) { return "proShortcut." + featureId; }
  static std::string encode(const ShortcutKey& key);
  static std::optional<ShortcutKey> decode(std::string_view text);

 private:
  std::shared_ptr<platform::DefaultsDomain> defaults_;
};

}  // namespace pommelbox
