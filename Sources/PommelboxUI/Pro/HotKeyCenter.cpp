/*
 * Registers hot keys through the platform's global hot-key service under one checked signature. It
 * numbers them from 1 and keeps each token, so they can all be given back together.
 */
#include "PommelboxUI/Pro/HotKeyCenter.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace pommelbox {

namespace {

platform::FourCharCode checkedSignature(std::string_view signature) {
  const auto code = platform::fourCharCode(signature);
  // The check runs in the constructor's initializer, so no instance ever holds an invalid
  // signature.
  if (!code) throw std::invalid_argument("hot-key signature must be four bytes: \"" + std::string(signature) + "\"");
  return *code;
}

}  // namespace

HotKeyCenter::HotKeyCenter(std::string_view signature, std::shared_ptr<platform::GlobalHotKeys> hotKeys)
    : hotKeys_(std::move(hotKeys)), signature_(checkedSignature(signature)) {}

HotKeyCenter::~HotKeyCenter() { unregisterAll(); }

std::optional<std::uint32_t> HotKeyCenter::registerHotKey(const ShortcutKey& key, std::function<void()> handler) {
  const std::uint32_t id = nextID_;
  const auto token =
      hotKeys_->registerHotKey(key.keyCode, flagsFor(key.modifiers), {signature_, id}, std::move(handler));
  if (!token) return std::nullopt;
  // The id advances only on success, so a failed registration's number goes to the next key and
  // the registered keys' ids stay consecutive.
  ++nextID_;
  tokens_.push_back(*token);
  return id;
}

void HotKeyCenter::unregisterAll() {
  for (const auto token : tokens_) hotKeys_->unregisterHotKey(token);
  // After clearing, the center can register again; ids keep counting on and do not start over at
  // 1.
  tokens_.clear();
}

}  // namespace pommelbox
