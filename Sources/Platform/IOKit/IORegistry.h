#pragma once
// The I/O registry: its entries (the devices of the machine) and the
// first-match and terminate notifications that announce them.
//
// Product face. The services of a class are looked up at once: the first
// one, or an iterator over all those present (released like an entry when
// done with), and an entry's properties are read one by one or all at once.
// A notification port is bound to a dispatch queue; a matching
// notification registered on it answers an iterator that holds the entries
// already matching (first match) or none (terminate), and a token that
// removes the notification and its iterator when dropped. The callback runs
// on the port's queue when the iterator gains entries, but only once the
// iterator has been drained to its end since it last ran: an iterator that
// is never drained stays silent. Every entry taken from an iterator is a
// reference the caller must release.
//
// Control face. Plugs and unplugs devices of any class (each plug makes a
// new entry with a new entry ID), refuses to create ports, fails entry-ID
// reads and reads of all properties at once, and tells how many references
// are still held and how many notifications exist.
//
// Threads: entries are looked up and read on any thread (the battery reads
// run on a queue of their own) while the main thread's notifications come
// and go and, in tests, devices are plugged: the registry's state is guarded
// by a lock, control face included. A port and its notifications belong to
// the thread of the port's queue, where their callbacks run, with no lock
// held.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {

using IOObject = std::uint32_t;  // 0 is no object
using IOKitReturn = std::int32_t;
namespace ioReturn {
inline constexpr IOKitReturn success = 0;
inline constexpr IOKitReturn error = static_cast<IOKitReturn>(0xE00002BCu);
inline constexpr IOKitReturn badArgument = static_cast<IOKitReturn>(0xE00002C2u);
}  // namespace ioReturn

inline constexpr const char* firstMatchNotification = "IOServiceFirstMatch";
inline constexpr const char* terminatedNotification = "IOServiceTerminate";

class IORegistry;

class IONotificationPort {
 public:
  IONotificationPort(const IONotificationPort&) = delete;
  IONotificationPort& operator=(const IONotificationPort&) = delete;
  // Held weakly: once the queue is gone, the port's callbacks stay silent.
  void setDispatchQueue(WeakDispatchQueue queue) { queue_ = queue; }

 private:
  friend class IORegistry;
  struct PrivateTag {};

 public:
  explicit IONotificationPort(PrivateTag) {}

 private:
  WeakDispatchQueue queue_;
};

class IORegistry {
 public:
  class Control;  // the face tests play the world with: IORegistryControl.h
  // Called with the notification's iterator.
  using NotificationCallback = std::function<void(IOObject iterator)>;

  struct [[nodiscard]] MatchingNotification {
    IOKitReturn status = ioReturn::success;
    IOObject iterator = 0;  // set when status is success
    Subscription token;     // removes the notification when dropped; may outlive the registry
  };

  IORegistry();
  ~IORegistry();
  IORegistry(const IORegistry&) = delete;
  IORegistry& operator=(const IORegistry&) = delete;

  // None when the system refuses a port.
  std::shared_ptr<IONotificationPort> createNotificationPort();
  // `type` is firstMatchNotification or terminatedNotification.
  MatchingNotification addMatchingNotification(const std::shared_ptr<IONotificationPort>& port, const std::string& type,
                                               const std::string& className, NotificationCallback callback);
  // The first entry of the class (a reference to release), 0 when none.
  IOObject getMatchingService(const std::string& className);
  // An iterator over the entries of the class present now, in the order they
  // were plugged; release it when done with. Always succeeds here.
  IOKitReturn getMatchingServices(const std::string& className, IOObject& iterator);
  // The next entry of the iterator (a reference to release), 0 at its end.
  IOObject iteratorNext(IOObject iterator);
  IOKitReturn registryEntryID(IOObject entry, std::uint64_t& id) const;
  // A property of the entry as the device reports it; none without it.
  std::optional<PlistValue> createCFProperty(IOObject entry, const std::string& key) const;
  // All of the entry's properties at once; none for an unknown entry or
  // while the control face fails such reads.
  std::optional<PlistValue::Dictionary> createCFProperties(IOObject entry) const;
  // The entry's name, cut to 127 bytes and zero-terminated.
  IOKitReturn registryEntryName(IOObject entry, char (&name)[128]) const;
  // Releases an entry or a services iterator.
  IOKitReturn objectRelease(IOObject object);

 private:
  friend class Control;
  struct Entry {
    std::uint64_t id = 0;
    std::string className;
    std::string name;
    PlistValue::Dictionary properties;
  };
  struct Notification {
    std::weak_ptr<IONotificationPort> port;
    bool terminate = false;
    std::string className;
    NotificationCallback callback;
    std::deque<std::shared_ptr<const Entry>> pending;
    bool armed = false;
  };
  void announce(const std::shared_ptr<const Entry>& entry, bool terminate);
  IOObject reference(std::shared_ptr<const Entry> entry);

  using Notifications = std::map<IOObject, std::shared_ptr<Notification>>;
  // The notifications and the lock over everything, shared with the tokens,
  // which may outlive the registry.
  struct Shared {
    std::mutex mutex;
    Notifications notifications;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::vector<std::shared_ptr<const Entry>> entries_;
  std::map<IOObject, std::deque<std::shared_ptr<const Entry>>> serviceIterators_;
  std::map<IOObject, std::shared_ptr<const Entry>> references_;
  IOObject nextObject_ = 0x1000;
  std::uint64_t nextEntryID_ = 0x100000100;
  bool refusePorts_ = false;
  bool failEntryID_ = false;
  bool failPropertyReads_ = false;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
