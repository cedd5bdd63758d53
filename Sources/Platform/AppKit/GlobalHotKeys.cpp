#include "Platform/AppKit/GlobalHotKeys.h"

#include <algorithm>

namespace platform {

GlobalHotKeys::GlobalHotKeys(RunLoop& mainLoop) : loop_(mainLoop), control_(std::make_unique<Control>(*this)) {}
GlobalHotKeys::~GlobalHotKeys() = default;

std::shared_ptr<GlobalHotKeys> GlobalHotKeys::shared() {
  static const std::shared_ptr<GlobalHotKeys> hotKeys = std::make_shared<GlobalHotKeys>(RunLoop::main());
  return hotKeys;
}

bool GlobalHotKeys::isHeld(Combination combination) const {
  const bool here = std::any_of(registrations_->begin(), registrations_->end(), [&](const Registration& r) {
    return Combination{r.keyCode, r.modifiers} == combination;
  });
  return here || std::find(heldElsewhere_.begin(), heldElsewhere_.end(), combination) != heldElsewhere_.end();
}

std::optional<HotKeyToken> GlobalHotKeys::registerHotKey(std::uint16_t keyCode, std::uint64_t modifierFlags,
                                                         HotKeyID id, std::function<void()> handler) {
  const Combination combination{keyCode, modifierFlags & modifierMask};
  if (isHeld(combination)) return std::nullopt;
  const HotKeyToken token{nextToken_++};
  registrations_->push_back({token, combination.keyCode, combination.modifiers, id,
                            std::make_shared<const std::function<void()>>(std::move(handler))});
  return token;
}

void GlobalHotKeys::unregisterHotKey(HotKeyToken token) {
  std::erase_if(*registrations_, [&](const Registration& r) { return r.token == token; });
}

bool GlobalHotKeys::Control::press(std::uint16_t keyCode, std::uint64_t modifierFlags) {
  const Combination combination{keyCode, modifierFlags & modifierMask};
  auto& regs = *hotKeys_.registrations_;
  const auto it = std::find_if(regs.begin(), regs.end(), [&](const Registration& r) {
    return Combination{r.keyCode, r.modifiers} == combination;
  });
  if (it == regs.end()) return false;
  hotKeys_.loop_.post([weak = std::weak_ptr(hotKeys_.registrations_), token = it->token, handler = it->handler] {
    const auto live = weak.lock();
    if (!live) return;
    const bool stillRegistered =
        std::any_of(live->begin(), live->end(), [&](const Registration& r) { return r.token == token; });
    if (stillRegistered && *handler) (*handler)();
  });
  return true;
}

void GlobalHotKeys::Control::setHeldElsewhere(std::uint16_t keyCode, std::uint64_t modifierFlags, bool held) {
  const Combination combination{keyCode, modifierFlags & modifierMask};
  auto& elsewhere = hotKeys_.heldElsewhere_;
  std::erase(elsewhere, combination);
  if (held) elsewhere.push_back(combination);
}

std::vector<GlobalHotKeys::Control::Registered> GlobalHotKeys::Control::registered() const {
  std::vector<Registered> out;
  out.reserve(hotKeys_.registrations_->size());
  for (const auto& r : *hotKeys_.registrations_) out.push_back({r.keyCode, r.modifiers, r.id});
  return out;
}

}  // namespace platform
