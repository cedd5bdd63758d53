#include "PommelboxUI/Shared/HotKeyCenter.h"

#include <utility>

#include "Platform/Foundation/MainThread.h"

namespace pommelbox {

using platform::EventStatus;
namespace event_status = platform::event_status;

std::shared_ptr<HotKeyCenter> HotKeyCenter::create(std::uint32_t signature,
                                                   std::shared_ptr<platform::GlobalHotKeys> hotKeys) {
  return std::make_shared<HotKeyCenter>(platform::Passkey<HotKeyCenter>{}, signature, std::move(hotKeys));
}

HotKeyCenter::HotKeyCenter(platform::Passkey<HotKeyCenter>, std::uint32_t signature,
                           std::shared_ptr<platform::GlobalHotKeys> hotKeys)
    : hotKeys_(std::move(hotKeys)), signature_(signature) {}

HotKeyCenter::~HotKeyCenter() {
  unregisterAll();
  handler_.cancel();
}

std::optional<int> HotKeyCenter::registerHotKey(const ShortcutKey& key, std::function<void()> handler) {
  platform::assertMainThread("HotKeyCenter::registerHotKey");
  const auto target = platform::GlobalHotKeys::applicationEventTarget();
  if (!handler_.isActive()) {
    // A failed installation is not reported: the keys still register, and
    // the next registration tries again. The handler goes before the center
    // does (see the destructor), so it may hold the center plainly.
    auto installed = hotKeys_->installEventHandler(
        target, [this](const platform::HotKeyEvent& event) { return handle(event); }, {platform::hotKeyPressedEvent});
    if (installed.status == event_status::noError) handler_ = std::move(installed.handler);
  }

  const int id = nextID_;
  const auto registered = hotKeys_->registerHotKey(key.keyCode, carbonModifiers(key.modifiers),
                                                   {signature_, static_cast<std::uint32_t>(id)}, target);
  if (registered.status != event_status::noError || !registered.ref) return std::nullopt;
  ++nextID_;
  refs_[id] = registered.ref;
  handlers_[id] = std::move(handler);
  return id;
}

void HotKeyCenter::unregisterAll() {
  platform::assertMainThread("HotKeyCenter::unregisterAll");
  for (const auto& [id, ref] : refs_) hotKeys_->unregisterHotKey(ref);
  refs_.clear();
  handlers_.clear();
}

EventStatus HotKeyCenter::handle(const platform::HotKeyEvent& event) const {
  platform::HotKeyID hotKeyID;
  const EventStatus read = event.getParameter(platform::directObjectParameter, platform::hotKeyIDType, hotKeyID);
  if (read != event_status::noError) return read;

  // Another center's key: let the event go on to its handler.
  if (hotKeyID.signature != signature_) return event_status::notHandled;
  const auto it = handlers_.find(static_cast<int>(hotKeyID.id));
  if (it != handlers_.end()) {
    // A copy: the handler may well unregister its own keys, or drop the
    // center, while it runs.
    const std::function<void()> handler = it->second;
    if (handler) handler();
  }
  return event_status::noError;
}

}  // namespace pommelbox
