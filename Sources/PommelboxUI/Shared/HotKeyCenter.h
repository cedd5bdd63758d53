#pragma once
// One group of global hot keys, registered under a four-character signature
// of its own and numbered 1, 2, 3 … over the center's life, never reusing a
// number, so that a press still on its way for a key that was since
// unregistered cannot run the handler of a newer one.
//
// The center's event handler is installed with the first registration (and
// tried again at the next one when installing failed). It answers the
// presses that carry its signature and passes every other one on, so several
// centers share the application's event target.
//
// Main thread only. Not movable: the event handler refers to the center.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/Foundation/Passkey.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox {

class HotKeyCenter final : public HotKeyRegistering {
 public:
  // `signature` packs four characters, the first in the highest byte
  // (platform::fourCharCode).
  static std::shared_ptr<HotKeyCenter> create(std::uint32_t signature,
                                              std::shared_ptr<platform::GlobalHotKeys> hotKeys);
  HotKeyCenter(platform::Passkey<HotKeyCenter>, std::uint32_t signature,
               std::shared_ptr<platform::GlobalHotKeys> hotKeys);
  // Unregisters every key and removes the event handler, so that no press
  // still on its way reaches a destroyed center.
  ~HotKeyCenter() override;
  HotKeyCenter(const HotKeyCenter&) = delete;
  HotKeyCenter& operator=(const HotKeyCenter&) = delete;

  [[nodiscard]] std::optional<int> registerHotKey(const ShortcutKey& key, std::function<void()> handler) override;
  void unregisterAll() override;

  // The modifier mask of the hot-key service: a family's left and right keys
  // give the same bit.
  static constexpr std::uint32_t carbonModifiers(ModifierSet modifiers) {
    constexpr std::uint32_t masks[] = {platform::hot_key_modifiers::command, platform::hot_key_modifiers::option,
                                       platform::hot_key_modifiers::shift, platform::hot_key_modifiers::control};
    std::uint32_t mask = 0;
    for (const ModifierKey key : modifiers) mask |= masks[static_cast<std::size_t>(family(key))];
    return mask;
  }

  // The event handler the center installs.
  platform::EventStatus handle(const platform::HotKeyEvent& event) const;

 private:
  std::shared_ptr<platform::GlobalHotKeys> hotKeys_;
  std::map<int, platform::HotKeyRef> refs_;
  std::map<int, std::function<void()>> handlers_;
  int nextID_ = 1;
  platform::Subscription handler_;  // active once installed
  std::uint32_t signature_;
};

}  // namespace pommelbox
