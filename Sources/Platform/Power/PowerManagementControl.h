#pragma once
// The control face of the simulated PowerManagement: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/Power/PowerManagement.h"

namespace platform {

class PowerManagement::Control {
 public:
  // The control face of `power`.
  static Control& of(PowerManagement& power) { return *power.control_; }
  using Assertion = PowerManagement::Assertion;

  struct Event {
    enum class Kind { created, released };
    Kind kind = Kind::created;
    IOPMAssertionID id = 0;
    std::string type;
    bool operator==(const Event&) const = default;
  };

  explicit Control(PowerManagement& power) : power_(power) {}

  // While set, creating an assertion of `type` fails with `status`.
  void refuseAssertions(std::string_view type, std::optional<IOReturn> status);
  // While true, making a notification source answers none.
  void refuseNotificationSources(bool refuse);
  // While false, the power-sources information cannot be read.
  void setPowerSourcesInfoReadable(bool readable);
  // The providing power source becomes `type` (none: the information carries
  // no type) and every notification is signalled.
  void setProvidingPowerSource(std::optional<std::string> type);
  // Something else about the power sources changed (a battery's charge):
  // every notification is signalled.
  void powerSourcesChanged();

  // Adds the power source `name` at the end of the list, or changes its
  // description in place; the description may be any value (a text breaks
  // it) or none. Every notification is signalled.
  void setPowerSource(const std::string& name, std::optional<PlistValue> description);
  // Takes the source out of the list; every notification is signalled.
  void removePowerSource(const std::string& name);
  // The user switches Low Power Mode on or off.
  void setLowPowerMode(bool on);
  // While false, the snapshot carries no list of sources.
  void setPowerSourcesListReadable(bool readable);

  // The active assertions in creation order, and every successful creation
  // and release, in order; read on the thread that makes assertions.
  const std::vector<Assertion>& activeAssertions() const { return power_.active_; }
  const std::vector<Event>& events() const { return events_; }
  // The live notifications that are scheduled in at least one mode.
  std::vector<std::shared_ptr<PowerSourceNotification>> scheduledNotifications() const;
  // Every notification source made so far.
  int notificationsCreated() const;

 private:
  friend class PowerManagement;
  PowerManagement& power_;
  std::vector<Event> events_;
  int created_ = 0;
};

// The control face of `power`, for tests.
inline PowerManagement::Control& controlOf(PowerManagement& power) { return PowerManagement::Control::of(power); }

}  // namespace platform
