/*
 * Runs the monitor's cycle: create() checks the dependencies and gives reads a serial queue of
 * their own, start() sets a repeating timer, refresh() hands one read to the background scheduler,
 * deliver() publishes its result on the main queue, and evaluate() turns the readings into at most
 * one notice. The refreshing_ flag is set by refresh() and cleared only by deliver(), which keeps
 * one read in flight.
 */
#include "PommelboxUI/Battery/BatteryMonitor.h"

#include <stdexcept>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Battery/BatteryAlerts.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/Battery/BatterySources.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"

namespace pommelbox {

std::shared_ptr<BatteryMonitor> BatteryMonitor::create(Dependencies d) {
  if (!d.settings || !d.source || !d.healthSource || d.mainQueue.isNull())
    throw std::invalid_argument("a battery monitor needs its settings, sources and main queue");
  if (!d.now) d.now = platform::wallClockNow;
  std::shared_ptr<platform::DispatchQueue> ownQueue;
  // No read could come back to a main queue that went: then no thread.
  if (!d.background && !d.mainQueue.expired()) {
    ownQueue = std::make_shared<platform::DispatchQueue>(queueLabel);
    // The scheduler holds the queue by raw pointer; the monitor keeps ownQueue_ alive for as long
    // as deps_ holds the scheduler.
    d.background = [queue = ownQueue.get()](std::function<void()> job) { queue->async(std::move(job)); };
  }
  return std::make_shared<BatteryMonitor>(platform::Passkey<BatteryMonitor>{}, std::move(d), std::move(ownQueue));
}

std::shared_ptr<BatteryMonitor> BatteryMonitor::ephemeral(platform::WeakDispatchQueue mainQueue) {
  // A fresh UUID in the domain name keeps each ephemeral monitor's settings apart from every
  // other's.
  return create({
      .settings = std::make_shared<BatterySettings>(
          platform::DefaultsDomain::ephemeral("pommelbox.battery.ephemeral." + platform::newUuidString())),
      .source = std::make_shared<NoBatterySource>(),
      .healthSource = std::make_shared<NoBatteryHealthSource>(),
      .mainQueue = mainQueue,
      // Nothing to wait for: neither source blocks.
      .background = [](std::function<void()> job) { job(); },
  });
}

BatteryMonitor::BatteryMonitor(platform::Passkey<BatteryMonitor>, Dependencies dependencies,
                               std::shared_ptr<platform::DispatchQueue> ownQueue)
    : deps_(std::move(dependencies)), ownQueue_(std::move(ownQueue)) {
  // The stored history is published at once, so the pane shows it before the first read delivers.
  if (deps_.historyStore) history_.set(deps_.historyStore->entries());
}

BatteryMonitor::~BatteryMonitor() {
  // Invalidated so that the run loop stops firing it once the monitor is gone.
  if (timer_) timer_->invalidate();
}

void BatteryMonitor::start() {
  if (timer_) return;
  // The timer holds the monitor weakly, so a running timer never keeps it alive.
  timer_ = deps_.mainQueue.runLoop().addTimer(
      deps_.interval, true,
      [weak = weak_from_this()] {
        if (const auto monitor = weak.lock()) monitor->refresh();
      },
      platform::RunLoop::commonModes);
  timer_->setTolerance(timerTolerance);
  refresh();
}

void BatteryMonitor::stop() {
  if (timer_) timer_->invalidate();
  // Cleared after invalidation so that a later start() sets a new timer rather than returning
  // early.
  timer_.reset();
}

void BatteryMonitor::refresh() {
  // A read whose result nothing can take is not made.
  if (refreshing_ || deps_.mainQueue.expired()) return;
  refreshing_ = true;
  // The read holds the sources, never the monitor.
  deps_.background(
      [weak = weak_from_this(), source = deps_.source, healthSource = deps_.healthSource, mainQueue = deps_.mainQueue] {
        // Both reads run one after the other on the background scheduler, so a slow level source
        // delays the health read too.
        std::vector<BatteryReading> readings = source->read();
        std::optional<BatteryHealth> health = healthSource->read();
        // The result is moved back to the main queue; if the monitor went in between, it is
        // dropped there.
        mainQueue.async([weak, readings = std::move(readings), health]() mutable {
          if (const auto monitor = weak.lock()) monitor->deliver(std::move(readings), health);
        });
      });
}

void BatteryMonitor::deliver(std::vector<BatteryReading> readings, std::optional<BatteryHealth> health) {
  refreshing_ = false;
  // Announced also when equal: every delivered read is news to the pane.
  const bool same = readings == readings_.get();
  readings_.set(std::move(readings));
  if (same) objectWillChange().send();
  health_.set(health);
  const double now = deps_.now();
  // The history is republished only when record() returns true for this health.
  if (health && deps_.historyStore && deps_.historyStore->record(*health, now))
    history_.set(deps_.historyStore->entries());
  lastChecked_.set(now);
  evaluate();
}

void BatteryMonitor::evaluate() {
  const BatterySettings& settings = *deps_.settings;
  // The previously alerted set goes in and the returned one replaces it, so a device alerts once
  // until the policy re-arms it.
  BatteryAlertPolicy::Result low = BatteryAlertPolicy::evaluate(readings(), settings.threshold(), alerted_);
  alerted_ = std::move(low.alerted);

  std::optional<BatteryReading> mac;
  // The charge policy sees only the first Mac reading, and none when the source lists no Mac.
  for (const BatteryReading& reading : readings()) {
    if (reading.kind() == BatteryDeviceKind::mac) {
      mac = reading;
      break;
    }
  }
  const ChargeAlertPolicy::Result charge = ChargeAlertPolicy::evaluate(mac, settings.chargeLimit(), chargeAlerted_);
  chargeAlerted_ = charge.alerted;

  std::string message;
  auto append = [&message](const std::string& line) {
    if (!message.empty()) message += '\n';
    message += line;
  };
  if (settings.enabled()) {
    // The name is an argument, never a format: a device may be called "100%".
    for (const BatteryReading& reading : low.alerts)
      append(L10n::t(L10n::Key::batteryLowNotice, reading.name(), reading.percent()));
  }
  if (settings.chargeEnabled() && charge.alert && mac) append(chargeMessage(*mac));
  if (!message.empty() && deps_.notice) deps_.notice->show(message, noticeDuration);
}

std::string BatteryMonitor::chargeMessage(const BatteryReading& mac) const {
  // At or above the top of the slider's range the notice reads as a full charge rather than a
  // percentage.
  if (deps_.settings->chargeLimit() >= ChargeAlertPolicy::limitUpper)
    return L10n::t(L10n::Key::batteryChargeFullNotice);
  return L10n::t(L10n::Key::batteryChargeNotice, mac.percent());
}

}  // namespace pommelbox
