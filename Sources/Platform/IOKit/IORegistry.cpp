/*
 * Simulates a registry of device entries: the control face plugs and unplugs entries, and callers
 * look them up by class name, read their ids, names and properties through numbered handles, and
 * subscribe to arrivals or removals. One counter, `nextObject_`, numbers every handle, whether
 * entry reference, service iterator or notification iterator, so no two handles share a number. A
 * notification collects matching entries in its pending queue; its callback is posted to the
 * port's queue only once the caller has drained the iterator to 0, which arms it. Every registry
 * table is read and changed under the shared mutex.
 */
#include "Platform/IOKit/IORegistry.h"
#include "Platform/IOKit/IORegistryControl.h"

#include <algorithm>
#include <cstring>

#include "Platform/Foundation/DispatchQueue.h"

namespace platform {

IORegistry::IORegistry() : control_(std::make_unique<Control>(*this)) {}
IORegistry::~IORegistry() = default;

std::shared_ptr<IONotificationPort> IORegistry::createNotificationPort() {
  std::lock_guard lock(shared_->mutex);
  if (refusePorts_) return nullptr;
  return std::make_shared<IONotificationPort>(IONotificationPort::PrivateTag{});
}

IORegistry::MatchingNotification IORegistry::addMatchingNotification(const std::shared_ptr<IONotificationPort>& port,
                                                                     const std::string& type,
                                                                     const std::string& className,
                                                                     NotificationCallback callback) {
  // Any type other than the two notification names, a null port or an empty callback is rejected
  // with badArgument and handle 0 before anything is locked or numbered.
  const bool terminate = type == terminatedNotification;
  if (!port || !callback || (!terminate && type != firstMatchNotification)) return {ioReturn::badArgument, 0, {}};
  auto notification = std::make_shared<Notification>();
  notification->port = port;
  notification->terminate = terminate;
  notification->className = className;
  notification->callback = std::move(callback);
  std::lock_guard lock(shared_->mutex);
  // A first-match subscription starts with every entry of the class already plugged, which the
  // caller drains through iteratorNext; a terminated subscription starts empty and only hears
  // later unplugs.
  if (!terminate) {
    for (const auto& entry : entries_) {
      if (entry->className == className) notification->pending.push_back(entry);
    }
  }
  const IOObject iterator = nextObject_++;
  shared_->notifications.emplace(iterator, std::move(notification));
  // Releasing the subscription removes the notification, doing nothing once the registry's shared
  // state is gone.
  return {ioReturn::success, iterator, Subscription([weak = std::weak_ptr(shared_), iterator] {
            const auto shared = weak.lock();
            if (!shared) return;
            // `removed` is declared before the guard, so it is destroyed after the guard unlocks,
            // and the callback it owns is never destroyed with the mutex held.
            std::shared_ptr<Notification> removed;  // its callback goes after the lock
            std::lock_guard guard(shared->mutex);
            if (const auto found = shared->notifications.find(iterator); found != shared->notifications.end()) {
              removed = std::move(found->second);
              shared->notifications.erase(found);
            }
          })};
}

// Called with the mutex held; each call makes a new handle, so the same entry looked up twice gets
// two handles, each released separately.
IOObject IORegistry::reference(std::shared_ptr<const Entry> entry) {
  const IOObject object = nextObject_++;
  references_.emplace(object, std::move(entry));
  return object;
}

IOObject IORegistry::getMatchingService(const std::string& className) {
  std::lock_guard lock(shared_->mutex);
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry->className == className; });
  return found == entries_.end() ? 0 : reference(*found);
}

IOKitReturn IORegistry::getMatchingServices(const std::string& className, IOObject& iterator) {
  std::lock_guard lock(shared_->mutex);
  // The matching entries are copied at call time, so entries plugged or unplugged afterwards do
  // not change this iterator.
  std::deque<std::shared_ptr<const Entry>> matching;
  for (const auto& entry : entries_) {
    if (entry->className == className) matching.push_back(entry);
  }
  iterator = nextObject_++;
  serviceIterators_.emplace(iterator, std::move(matching));
  return ioReturn::success;
}

IOObject IORegistry::iteratorNext(IOObject iterator) {
  std::lock_guard lock(shared_->mutex);
  if (const auto services = serviceIterators_.find(iterator); services != serviceIterators_.end()) {
    if (services->second.empty()) return 0;
    auto entry = std::move(services->second.front());
    services->second.pop_front();
    return reference(std::move(entry));
  }
  const auto found = shared_->notifications.find(iterator);
  if (found == shared_->notifications.end()) return 0;
  Notification& notification = *found->second;
  // Draining to 0 is what arms the notification: announce posts the callback only to an armed one,
  // and disarms it, so the callback is not posted again until the caller drains again.
  if (notification.pending.empty()) {
    notification.armed = true;
    return 0;
  }
  auto entry = std::move(notification.pending.front());
  notification.pending.pop_front();
  return reference(std::move(entry));
}

IOKitReturn IORegistry::registryEntryID(IOObject entry, std::uint64_t& id) const {
  std::lock_guard lock(shared_->mutex);
  const auto found = references_.find(entry);
  // On failure `id` is left as it was.
  if (found == references_.end() || failEntryID_) return ioReturn::badArgument;
  id = found->second->id;
  return ioReturn::success;
}

std::optional<PlistValue> IORegistry::createCFProperty(IOObject entry, const std::string& key) const {
  std::lock_guard lock(shared_->mutex);
  const auto found = references_.find(entry);
  if (found == references_.end()) return std::nullopt;
  const auto property = found->second->properties.find(key);
  if (property == found->second->properties.end()) return std::nullopt;
  return property->second;
}

std::optional<PlistValue::Dictionary> IORegistry::createCFProperties(IOObject entry) const {
  std::lock_guard lock(shared_->mutex);
  const auto found = references_.find(entry);
  if (found == references_.end() || failPropertyReads_) return std::nullopt;
  return found->second->properties;
}

IOKitReturn IORegistry::registryEntryName(IOObject entry, char (&name)[128]) const {
  std::lock_guard lock(shared_->mutex);
  const auto found = references_.find(entry);
  if (found == references_.end()) return ioReturn::badArgument;
  const std::string& text = found->second->name;
  // The name is cut to 127 bytes so the terminator fits; a 200-character name copies 127 bytes and
  // writes the terminator at index 127.
  const std::size_t length = std::min(text.size(), sizeof(name) - 1);
  std::memcpy(name, text.data(), length);
  name[length] = '\0';
  return ioReturn::success;
}

IOKitReturn IORegistry::objectRelease(IOObject object) {
  std::lock_guard lock(shared_->mutex);
  // Service iterators are tried before entry references; notification iterators are not in either
  // table, so they are only removed by releasing their subscription.
  if (serviceIterators_.erase(object) == 1) return ioReturn::success;
  return references_.erase(object) == 1 ? ioReturn::success : ioReturn::badArgument;
}

// Runs with the mutex held. Notifications whose port has gone get nothing; an entry is queued for
// each live matching one, and the callback is posted to the port's queue, not called here.
void IORegistry::announce(const std::shared_ptr<const Entry>& entry, bool terminate) {
  for (const auto& [iterator, notification] : shared_->notifications) {
    if (notification->terminate != terminate || notification->className != entry->className) continue;
    const auto port = notification->port.lock();
    if (!port) continue;
    notification->pending.push_back(entry);
    if (!notification->armed || port->queue_.expired()) continue;
    notification->armed = false;
    std::weak_ptr<Notification> weak = notification;
    // The callback holds the notification weakly, so one released before the queue runs it is
    // skipped.
    port->queue_.async([weak, iterator = iterator] {
      if (const auto live = weak.lock()) live->callback(iterator);
    });
  }
}

std::uint64_t IORegistry::Control::plug(DeviceDescription description) {
  auto entry = std::make_shared<Entry>();
  entry->className = std::move(description.className);
  entry->name = std::move(description.name);
  entry->properties = std::move(description.properties);
  // The entry is built before locking; only the id, the list and the announcement need the mutex.
  std::lock_guard lock(registry_.shared_->mutex);
  entry->id = registry_.nextEntryID_++;
  registry_.entries_.push_back(entry);
  registry_.announce(entry, false);
  return entry->id;
}

void IORegistry::Control::unplug(std::uint64_t entryID) {
  std::lock_guard lock(registry_.shared_->mutex);
  auto& entries = registry_.entries_;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->id == entryID; });
  // Unplugging an unknown or already-removed id changes nothing and announces nothing.
  if (found == entries.end()) return;
  const auto entry = *found;
  entries.erase(found);
  registry_.announce(entry, true);
}

void IORegistry::Control::refusePorts(bool refuse) {
  std::lock_guard lock(registry_.shared_->mutex);
  registry_.refusePorts_ = refuse;
}

void IORegistry::Control::failEntryIDReads(bool fail) {
  std::lock_guard lock(registry_.shared_->mutex);
  registry_.failEntryID_ = fail;
}

void IORegistry::Control::failPropertyReads(bool fail) {
  std::lock_guard lock(registry_.shared_->mutex);
  registry_.failPropertyReads_ = fail;
}

std::size_t IORegistry::Control::heldReferences() const {
  std::lock_guard lock(registry_.shared_->mutex);
  // Notification iterators are not counted here; notifications() counts them.
  return registry_.references_.size() + registry_.serviceIterators_.size();
}

std::size_t IORegistry::Control::notifications() const {
  std::lock_guard lock(registry_.shared_->mutex);
  return registry_.shared_->notifications.size();
}

}  // namespace platform
