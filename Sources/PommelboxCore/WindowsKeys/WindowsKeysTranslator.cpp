/*
 * Keeps the translator's two lists of pressed keys as small vectors searched from the front. hold
 * overwrites an existing entry, so each key code appears at most once in held_; swallow skips a
 * key that is already listed; release and unswallow remove the entry they find. reset empties both
 * lists and the Escape flag.
 */
#include "PommelboxCore/WindowsKeys/WindowsKeysTranslator.h"

#include <algorithm>

#include "PommelboxCore/WindowsKeys/WindowsKeysContext.h"

namespace pommelbox {

namespace {

// More keys than a hand holds down; beyond it the vectors simply grow.
constexpr std::size_t reservedKeys = 16;

}  // namespace

WindowsKeysTranslator::WindowsKeysTranslator() {
  held_.reserve(reservedKeys);
  swallowed_.reserve(reservedKeys);
}

const WindowsKeysTranslator::Held* WindowsKeysTranslator::held(std::uint16_t keyCode) const {
  for (const auto& [code, entry] : held_) {
    if (code == keyCode) return &entry;
  }
  return nullptr;
}

void WindowsKeysTranslator::hold(std::uint16_t keyCode, const Held& entry) {
  // Overwriting a press that is already held keeps one entry per key and keeps the newest
  // translation.
  for (auto& [code, existing] : held_) {
    if (code == keyCode) {
      existing = entry;
      return;
    }
  }
  held_.emplace_back(keyCode, entry);
}

std::optional<WindowsKeysTranslator::Held> WindowsKeysTranslator::release(std::uint16_t keyCode) {
  // The entry is copied out before erase, because erasing invalidates the iterator.
  const auto it = std::find_if(held_.begin(), held_.end(), [&](const auto& e) { return e.first == keyCode; });
  if (it == held_.end()) return std::nullopt;
  const Held entry = it->second;
  held_.erase(it);
  return entry;
}

bool WindowsKeysTranslator::isSwallowed(std::uint16_t keyCode) const {
  return std::find(swallowed_.begin(), swallowed_.end(), keyCode) != swallowed_.end();
}

void WindowsKeysTranslator::swallow(std::uint16_t keyCode) {
  if (!isSwallowed(keyCode)) swallowed_.push_back(keyCode);
}

bool WindowsKeysTranslator::unswallow(std::uint16_t keyCode) {
  const auto it = std::find(swallowed_.begin(), swallowed_.end(), keyCode);
  if (it == swallowed_.end()) return false;
  swallowed_.erase(it);
  return true;
}

void WindowsKeysTranslator::reset() {
  held_.clear();
  swallowed_.clear();
  swallowedEsc = false;
}

// A remote app in front blocks every key. A missing frontmost bundle ID counts as not excluded, so
// translation goes ahead.
bool WindowsKeysTranslator::shouldTranslate(std::uint16_t keyCode, const WindowsKeysContext& context) {
  if (context.remoteKind) return false;
  if (context.reservedKeyCodes.contains(keyCode)) return false;
  if (!context.frontmostBundleID) return true;
  return !context.isExcluded(*context.frontmostBundleID);
}

}  // namespace pommelbox
