#pragma once
// A feature's registrar of global hot keys. Each instance registers under a
// four-character signature of its own and numbers its keys itself, so that
// features never touch each other's keys.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/AppKit/GlobalHotKeys.h"
#include "PommelboxUI/Pro/HotKeyRegistering.h"

namespace pommelbox {

class HotKeyCenter final : public HotKeyRegistering {
 public:
  // `signature` must be exactly four bytes (std::invalid_argument otherwise).
  HotKeyCenter(std::string_view signature, std::shared_ptr<platform::GlobalHotKeys> hotKeys);
  // Gives back the keys still registered: nobody could press them usefully.
  ~HotKeyCenter() override;
  HotKeyCenter(const HotKeyCenter&) = delete;
  HotKeyCenter& operator=(const HotKeyCenter&) = delete;

  std::optional<std::uint32_t> registerHotKey(const ShortcutKey& key, std::function<void()> handler) override;
  void unregisterAll() override;

  platform::FourCharCode signature() const { return signature_; }

 private:
  std::shared_ptr<platform::GlobalHotKeys> hotKeys_;
  platform::FourCharCode signature_;
  std::uint32_t nextID_ = 1;
  std::vector<platform::HotKeyToken> tokens_;
};

}  // namespace pommelbox
