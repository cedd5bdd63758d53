#pragma once
// Power management as this machine offers it: assertions that keep the
// display or the system awake, and the power sources with a notification of
// their changes.
//
// An assertion is created under a type (one of `pm_assertion_types`), a level
// and a name, and answers a status and an id; it stays active until its id is
// released. Ids are numbered from 1 over the object's life and never reused.
// Releasing an id that is not active answers `badArgument`.
//
// The power sources are read as one information blob, which may be missing,
// whose providing power source type (one of `power_source_types`) may be
// missing too. The blob lists the machine's power sources (batteries, UPS
// units), each described by a property list that is normally a dictionary
// ("Type", "Current Capacity", "Max Capacity", "Power Source State",
// "BatteryHealth", "BatteryHealthCondition", ...); the list may be
// unreadable and a source may have no description. A power-source notification is a run-loop source made for a
// callback; once added to a run loop in a mode, every change of the power
// sources signals it and the loop calls the callback. A notification taken
// out of every mode, or destroyed, is signalled no more: the notification
// object is the subscription's token.
//
// Threads: the power sources may be read on any thread (the battery reads
// run on a queue of their own) while the main thread makes assertions,
// schedules notifications and, in tests, plays the machine: the object's
// state is guarded by a lock, control face included. A notification's
// callback runs on its loop with no lock held. A notification object itself,
// and the lists the control face hands out by reference, belong to the
// thread that schedules notifications and makes assertions.
//
// The control face plays the machine: it refuses the creation of an assertion
// of a type with a status, refuses to make notification sources, makes the
// power-sources information unreadable, switches between the mains adapter
// and the battery, adds, changes, breaks and removes power sources (each
// change signalling every notification), and shows the active assertions,
// every creation and release in order, and the notification sources that are
// scheduled.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

// The kernel's answers: 0 for success, an error code otherwise.
using IOReturn = std::int32_t;

namespace io_return {
inline constexpr IOReturn success = 0;
inline constexpr IOReturn error = static_cast<IOReturn>(0xe00002bc);
inline constexpr IOReturn noMemory = static_cast<IOReturn>(0xe00002bd);
inline constexpr IOReturn notPrivileged = static_cast<IOReturn>(0xe00002c1);
inline constexpr IOReturn badArgument = static_cast<IOReturn>(0xe00002c2);
}  // namespace io_return

using IOPMAssertionID = std::uint32_t;
using IOPMAssertionLevel = std::uint32_t;

inline constexpr IOPMAssertionLevel assertionLevelOff = 0;
inline constexpr IOPMAssertionLevel assertionLevelOn = 255;

namespace pm_assertion_types {
inline constexpr std::string_view preventUserIdleDisplaySleep = "PreventUserIdleDisplaySleep";
inline constexpr std::string_view preventUserIdleSystemSleep = "PreventUserIdleSystemSleep";
inline constexpr std::string_view preventSystemSleep = "PreventSystemSleep";
}  // namespace pm_assertion_types

namespace power_source_types {
inline constexpr std::string_view ac = "AC Power";
inline constexpr std::string_view battery = "Battery Power";
inline constexpr std::string_view ups = "UPS Power";
}  // namespace power_source_types

// A snapshot of the power sources.
struct PowerSourcesInfo {
  std::optional<std::string> providingType;
  // Each source's description in the system's order (none for a source
  // without one); none when the list cannot be read.
  std::optional<std::vector<std::optional<PlistValue>>> sources;
};

using PowerSourceCallback = std::function<void()>;

class PowerManagement;

// The run-loop source of a power-source notification. Destroying it removes
// it from its loop.
class PowerSourceNotification {
 public:
  ~PowerSourceNotification();
  PowerSourceNotification(const PowerSourceNotification&) = delete;
  PowerSourceNotification& operator=(const PowerSourceNotification&) = delete;

  // A notification lives on the first loop it is added to; adding it to
  // another throws std::logic_error. Once that loop is gone, both do
  // nothing.
  void addToRunLoop(WeakRunLoop loop, const RunLoopMode& mode);
  void removeFromRunLoop(WeakRunLoop loop, const RunLoopMode& mode);
  // The modes it is scheduled in, in the order they were added.
  const std::vector<RunLoopMode>& modes() const { return modes_; }

 private:
  friend class PowerManagement;
  struct PrivateTag {};

 public:
  PowerSourceNotification(PrivateTag, PowerSourceCallback callback);

 private:
  void signal();

  // Shared with the run-loop source, so that a perform already under way
  // does not reach into a notification being destroyed.
  std::shared_ptr<const PowerSourceCallback> callback_;
  WeakRunLoop loop_;
  std::shared_ptr<RunLoopSource> source_;
  std::vector<RunLoopMode> modes_;
};

class PowerManagement {
 public:
  class Control;  // the face tests play the world with: PowerManagementControl.h

  struct AssertionCreation {
    IOReturn status = io_return::success;
    IOPMAssertionID id = 0;  // set when status is success
  };

  PowerManagement();
  ~PowerManagement();
  PowerManagement(const PowerManagement&) = delete;
  PowerManagement& operator=(const PowerManagement&) = delete;

  // An unknown type or a level other than off or on answers badArgument.
  AssertionCreation createAssertionWithName(std::string_view type, IOPMAssertionLevel level, std::string_view name);
  IOReturn releaseAssertion(IOPMAssertionID id);

  // None while the information cannot be read.
  std::optional<PowerSourcesInfo> copyPowerSourcesInfo() const;
  static std::optional<std::string> providingPowerSourceType(const PowerSourcesInfo& info) {
    return info.providingType;
  }
  // The snapshot's power sources, each one's description (normally a
  // dictionary; none when the source has none), in the system's order; none
  // when the list cannot be read.
  static const std::optional<std::vector<std::optional<PlistValue>>>& powerSourceDescriptions(
      const PowerSourcesInfo& info) {
    return info.sources;
  }

  // None while the control face refuses or without a callback; the
  // notification is in no loop yet.
  std::shared_ptr<PowerSourceNotification> createNotificationRunLoopSource(PowerSourceCallback callback);

  // Low Power Mode, as the process information reports it: the user asked
  // the machine to save energy at some cost of speed and motion.
  bool isLowPowerModeEnabled() const;

 private:
  struct Assertion {
    IOPMAssertionID id = 0;
    std::string type;
    IOPMAssertionLevel level = 0;
    std::string name;
    bool operator==(const Assertion&) const = default;
  };

  struct Source {
    std::string name;
    std::optional<PlistValue> description;
  };

  mutable std::mutex mutex_;
  std::vector<Assertion> active_;
  IOPMAssertionID nextID_ = 1;
  std::optional<std::string> providingType_{std::string(power_source_types::ac)};
  bool infoReadable_ = true;
  std::vector<Source> sources_;
  bool sourcesListReadable_ = true;
  bool refuseNotifications_ = false;
  bool lowPowerMode_ = false;
  std::map<std::string, IOReturn, std::less<>> refusals_;
  std::vector<std::weak_ptr<PowerSourceNotification>> notifications_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
