#include "Platform/IOKit/IORegistry.h"
#include "Platform/IOKit/IORegistryControl.h"

#include <algorithm>
#include <cstring>

#include "Platform/Foundation/DispatchQueue.h"

namespace platform {

IORegistry::IORegistry() : control_(std::make_unique<Control>(*this)) {}
IORegistry::~IORegistry() = default;

std::shared_ptr<IONotificationPort> IORegistry::createNotificationPort() {
  if (refusePorts_) return nullptr;
  return std::make_shared<IONotificationPort>(IONotificationPort::PrivateTag{});
}

IORegistry::MatchingNotification IORegistry::addMatchingNotification(const std::shared_ptr<IONotificationPort>& port,
                                                                     const std::string& type,
                                                                     const std::string& className,
                                                                     NotificationCallback callback) {
  const bool terminate = type == terminatedNotification;
  if (!port || !callback || (!terminate && type != firstMatchNotification)) return {ioReturn::badArgument, 0, {}};
  auto notification = std::make_shared<Notification>();
  notification->port = port;
  notification->terminate = terminate;
  notification->className = className;
  notification->callback = std::move(callback);
  if (!terminate) {
    for (const auto& entry : entries_) {
      if (entry->className == className) notification->pending.push_back(entry);
    }
  }
  const IOObject iterator = nextObject_++;
  iterators_->emplace(iterator, std::move(notification));
  return {ioReturn::success, iterator, Subscription([weak = std::weak_ptr(iterators_), iterator] {
            if (const auto iterators = weak.lock()) iterators->erase(iterator);
          })};
}

IOObject IORegistry::iteratorNext(IOObject iterator) {
  const auto found = iterators_->find(iterator);
  if (found == iterators_->end()) return 0;
  Notification& notification = *found->second;
  if (notification.pending.empty()) {
    notification.armed = true;
    return 0;
  }
  const IOObject object = nextObject_++;
  references_.emplace(object, std::move(notification.pending.front()));
  notification.pending.pop_front();
  return object;
}

IOKitReturn IORegistry::registryEntryID(IOObject entry, std::uint64_t& id) const {
  const auto found = references_.find(entry);
  if (found == references_.end() || failEntryID_) return ioReturn::badArgument;
  id = found->second->id;
  return ioReturn::success;
}

std::optional<PlistValue> IORegistry::createCFProperty(IOObject entry, const std::string& key) const {
  const auto found = references_.find(entry);
  if (found == references_.end()) return std::nullopt;
  const auto property = found->second->properties.find(key);
  if (property == found->second->properties.end()) return std::nullopt;
  return property->second;
}

IOKitReturn IORegistry::registryEntryName(IOObject entry, char (&name)[128]) const {
  const auto found = references_.find(entry);
  if (found == references_.end()) return ioReturn::badArgument;
  const std::string& text = found->second->name;
  const std::size_t length = std::min(text.size(), sizeof(name) - 1);
  std::memcpy(name, text.data(), length);
  name[length] = '\0';
  return ioReturn::success;
}

IOKitReturn IORegistry::objectRelease(IOObject object) {
  return references_.erase(object) == 1 ? ioReturn::success : ioReturn::badArgument;
}

void IORegistry::announce(const std::shared_ptr<const Entry>& entry, bool terminate) {
  for (const auto& [iterator, notification] : *iterators_) {
    if (notification->terminate != terminate || notification->className != entry->className) continue;
    const auto port = notification->port.lock();
    if (!port) continue;
    notification->pending.push_back(entry);
    if (!notification->armed || port->queue_ == nullptr) continue;
    notification->armed = false;
    std::weak_ptr<Notification> weak = notification;
    port->queue_->async([weak, iterator = iterator] {
      if (const auto live = weak.lock()) live->callback(iterator);
    });
  }
}

std::uint64_t IORegistry::Control::plug(DeviceDescription description) {
  auto entry = std::make_shared<Entry>();
  entry->id = registry_.nextEntryID_++;
  entry->className = std::move(description.className);
  entry->name = std::move(description.name);
  entry->properties = std::move(description.properties);
  registry_.entries_.push_back(entry);
  registry_.announce(entry, false);
  return entry->id;
}

void IORegistry::Control::unplug(std::uint64_t entryID) {
  auto& entries = registry_.entries_;
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->id == entryID; });
  if (found == entries.end()) return;
  const auto entry = *found;
  entries.erase(found);
  registry_.announce(entry, true);
}

}  // namespace platform
