/*
 * Keeps the machine's power state in memory behind one mutex: assertions, power sources,
 * readability flags, refusals and Low Power Mode. The Control face changes that state and the
 * public methods read it. Notifications are held as weak pointers. Control's change methods gather
 * the live ones under the lock, then signal them after releasing it, and each notification's
 * run-loop source calls its callback on its own loop. Successful creations and releases of
 * assertions are also logged as events on the Control.
 */
#include "Platform/Power/PowerManagement.h"
#include "Platform/Power/PowerManagementControl.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

// MARK: PowerSourceNotification

PowerSourceNotification::PowerSourceNotification(PrivateTag, PowerSourceCallback callback)
    : callback_(std::make_shared<const PowerSourceCallback>(std::move(callback))) {}

PowerSourceNotification::~PowerSourceNotification() {
  // Invalidating the source stops the loop from performing it after this object is gone. The
  // callback it captured is shared, so a perform already under way keeps it alive.
  if (source_) source_->invalidate();
}

void PowerSourceNotification::addToRunLoop(WeakRunLoop loop, const RunLoopMode& mode) {
  // Adding to the loop it already lives on is allowed; any other loop throws once a source exists.
  if (source_ && loop_ != loop) throw std::logic_error("a power-source notification lives on one loop");
  // Adding a mode that is already present does nothing, so modes_ holds no duplicates.
  if (std::ranges::find(modes_, mode) != modes_.end()) return;
  if (!source_) {
    loop_ = loop;
    // The source captures the shared callback, not this, so it never reaches into the
    // notification.
    source_ = loop.addSource([callback = callback_] { (*callback)(); }, mode);
  } else {
    loop.addSource(source_, mode);
  }
  modes_.push_back(mode);
}

void PowerSourceNotification::removeFromRunLoop(WeakRunLoop loop, const RunLoopMode& mode) {
  // Removing before any add, or from another loop, does nothing.
  if (!source_ || loop_ != loop) return;
  loop.removeSource(source_, mode);
  // loop_ and source_ are kept even when no mode is left, so a later add must still use the same
  // loop.
  std::erase(modes_, mode);
}

void PowerSourceNotification::signal() {
  // Signalling does nothing until the notification is in at least one mode.
  if (source_ && !modes_.empty()) source_->signal();
}

// MARK: PowerManagement

PowerManagement::PowerManagement() : control_(std::make_unique<Control>(*this)) {}
PowerManagement::~PowerManagement() = default;

PowerManagement::AssertionCreation PowerManagement::createAssertionWithName(std::string_view type,
                                                                            IOPMAssertionLevel level,
                                                                            std::string_view name) {
  const bool known = type == pm_assertion_types::preventUserIdleDisplaySleep ||
                     type == pm_assertion_types::preventUserIdleSystemSleep ||
                     type == pm_assertion_types::preventSystemSleep;
  // Checked before taking the lock. For example, level 100 answers badArgument, and so does any
  // type outside the three above.
  if (!known || (level != assertionLevelOff && level != assertionLevelOn)) return {io_return::badArgument, 0};
  std::lock_guard lock(mutex_);
  // A refused creation uses up no id.
  if (const auto refusal = refusals_.find(type); refusal != refusals_.end()) return {refusal->second, 0};
  // Ids are taken only on success: the first is 1, the next 2, and none comes back after a
  // release.
  const IOPMAssertionID id = nextID_++;
  active_.push_back({id, std::string(type), level, std::string(name)});
  // events_ lives on the Control but is written under this object's mutex.
  control_->events_.push_back({Control::Event::Kind::created, id, std::string(type)});
  return {io_return::success, id};
}

IOReturn PowerManagement::releaseAssertion(IOPMAssertionID id) {
  std::lock_guard lock(mutex_);
  const auto it = std::ranges::find(active_, id, &Assertion::id);
  // An id that was never given, or was already released, answers badArgument.
  if (it == active_.end()) return io_return::badArgument;
  // The event is logged before erase, because erase invalidates the iterator that holds the type.
  control_->events_.push_back({Control::Event::Kind::released, id, it->type});
  active_.erase(it);
  return io_return::success;
}

std::optional<PowerSourcesInfo> PowerManagement::copyPowerSourcesInfo() const {
  std::lock_guard lock(mutex_);
  if (!infoReadable_) return std::nullopt;
  PowerSourcesInfo info{providingType_, std::nullopt};
  // An unreadable list leaves sources as none, which is distinct from an empty list when no source
  // exists.
  if (sourcesListReadable_) {
    info.sources.emplace();
    for (const Source& source : sources_) info.sources->push_back(source.description);
  }
  return info;
}

std::shared_ptr<PowerSourceNotification> PowerManagement::createNotificationRunLoopSource(
    PowerSourceCallback callback) {
  std::lock_guard lock(mutex_);
  // Returns nullptr while notifications are refused or when the callback is empty.
  if (refuseNotifications_ || !callback) return nullptr;
  auto notification =
      std::make_shared<PowerSourceNotification>(PowerSourceNotification::PrivateTag{}, std::move(callback));
  // Expired entries are pruned on each creation, so the list does not grow with destroyed
  // notifications.
  std::erase_if(notifications_, [](const auto& weak) { return weak.expired(); });
  notifications_.push_back(notification);
  // Counts every notification made, including ones since destroyed.
  ++control_->created_;
  return notification;
}

// MARK: Control

void PowerManagement::Control::refuseAssertions(std::string_view type, std::optional<IOReturn> status) {
  std::lock_guard lock(power_.mutex_);
  // A status sets or replaces the refusal; none lifts it, and lifting a type that is not refused
  // does nothing.
  if (status) {
    power_.refusals_.insert_or_assign(std::string(type), *status);
  } else if (const auto it = power_.refusals_.find(type); it != power_.refusals_.end()) {
    power_.refusals_.erase(it);
  }
}

void PowerManagement::Control::refuseNotificationSources(bool refuse) {
  std::lock_guard lock(power_.mutex_);
  power_.refuseNotifications_ = refuse;
}

void PowerManagement::Control::setPowerSourcesInfoReadable(bool readable) {
  std::lock_guard lock(power_.mutex_);
  power_.infoReadable_ = readable;
}

void PowerManagement::Control::setProvidingPowerSource(std::optional<std::string> type) {
  {
    // The lock is released before powerSourcesChanged, which takes the same non-recursive mutex
    // itself.
    std::lock_guard lock(power_.mutex_);
    power_.providingType_ = std::move(type);
  }
  powerSourcesChanged();
}

void PowerManagement::Control::setPowerSource(const std::string& name, std::optional<PlistValue> description) {
  {
    std::lock_guard lock(power_.mutex_);
    auto& sources = power_.sources_;
    // Sources are matched by name: a new name goes to the end, and an existing one keeps its
    // place.
    const auto it = std::ranges::find(sources, name, &Source::name);
    if (it == sources.end())
      sources.push_back({name, std::move(description)});
    else
      it->description = std::move(description);
  }
  powerSourcesChanged();
}

void PowerManagement::Control::removePowerSource(const std::string& name) {
  {
    std::lock_guard lock(power_.mutex_);
    // An unknown name removes nothing, but notifications are still signalled.
    std::erase_if(power_.sources_, [&](const Source& source) { return source.name == name; });
  }
  powerSourcesChanged();
}

void PowerManagement::Control::setPowerSourcesListReadable(bool readable) {
  std::lock_guard lock(power_.mutex_);
  power_.sourcesListReadable_ = readable;
}

void PowerManagement::Control::powerSourcesChanged() {
  // Strong references are taken under the lock and signalled after it is released, so each
  // notification stays alive through its signal.
  std::vector<std::shared_ptr<PowerSourceNotification>> live;
  {
    std::lock_guard lock(power_.mutex_);
    for (const auto& weak : power_.notifications_) {
      if (auto notification = weak.lock()) live.push_back(std::move(notification));
    }
  }
  for (const auto& notification : live) notification->signal();
}

std::vector<std::shared_ptr<PowerSourceNotification>> PowerManagement::Control::scheduledNotifications() const {
  std::lock_guard lock(power_.mutex_);
  std::vector<std::shared_ptr<PowerSourceNotification>> scheduled;
  for (const auto& weak : power_.notifications_) {
    // Only notifications in at least one mode count; destroyed ones are skipped.
    if (auto notification = weak.lock(); notification && !notification->modes().empty()) {
      scheduled.push_back(std::move(notification));
    }
  }
  return scheduled;
}

int PowerManagement::Control::notificationsCreated() const {
  std::lock_guard lock(power_.mutex_);
  return created_;
}

bool PowerManagement::isLowPowerModeEnabled() const {
  std::lock_guard lock(mutex_);
  return lowPowerMode_;
}

void PowerManagement::Control::setLowPowerMode(bool on) {
  std::lock_guard lock(power_.mutex_);
  power_.lowPowerMode_ = on;
}

}  // namespace platform
