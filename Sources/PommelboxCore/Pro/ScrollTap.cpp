/*
 * Runs the scroll direction tap. start stores the directions and, once the process is trusted,
 * installs an active tap on scroll-wheel events. receive picks the mouse or trackpad direction
 * from the event's phases and asks shouldInvert against the cached system setting. When a flip is
 * needed it writes the negated deltas back. readSystemNatural refreshes that cached setting from
 * the global preferences by system uptime. update changes only the stored directions, which the
 * next event reads.
 */
#include "PommelboxCore/Pro/ScrollTap.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Pro/ScrollSplit.h"

namespace pommelbox {

using platform::EventField;
using platform::EventType;

namespace {

// Reads in the order of the ScrollValues fields: line, then point, then fixed deltas, with axis 1
// before axis 2.
ScrollValues readDeltas(const platform::Event& event) {
  return {
      event.integerField(EventField::scrollDeltaAxis1),       event.integerField(EventField::scrollDeltaAxis2),
      event.integerField(EventField::scrollPointDeltaAxis1),  event.integerField(EventField::scrollPointDeltaAxis2),
      event.doubleField(EventField::scrollFixedPtDeltaAxis1), event.doubleField(EventField::scrollFixedPtDeltaAxis2)};
}

void writeDeltas(platform::Event& event, const ScrollValues& v) {
  event.setIntegerField(EventField::scrollDeltaAxis1, v.delta1);
  event.setIntegerField(EventField::scrollDeltaAxis2, v.delta2);
  event.setIntegerField(EventField::scrollPointDeltaAxis1, v.point1);
  event.setIntegerField(EventField::scrollPointDeltaAxis2, v.point2);
  event.setDoubleField(EventField::scrollFixedPtDeltaAxis1, v.fixed1);
  event.setDoubleField(EventField::scrollFixedPtDeltaAxis2, v.fixed2);
}

}  // namespace

// system goes only to tap_; readSystemNatural reaches it through tap_.system().
ScrollTap::ScrollTap(std::shared_ptr<platform::EventSystem> system,
                     std::shared_ptr<platform::Accessibility> accessibility,
                     std::shared_ptr<platform::DefaultsDomain> globalPreferences)
    : accessibility_(std::move(accessibility)),
      globalPreferences_(std::move(globalPreferences)),
      tap_(std::move(system)) {}

ScrollTap::~ScrollTap() { stop(); }

bool ScrollTap::start(ScrollDirection mouse, ScrollDirection trackpad) {
  // The directions are stored even when installing fails, so mouse() and trackpad() hold the
  // latest request whether or not the tap runs.
  update(mouse, trackpad);
  if (tap_.isInstalled()) return true;
  if (!accessibility_->isProcessTrusted()) return false;
  return tap_.install(platform::TapOptions::active, platform::maskBit(EventType::scrollWheel),
                      [this](EventType type, platform::Event& event) { return receive(type, event); }) ==
         TapInstallation::Outcome::installed;
}

void ScrollTap::update(ScrollDirection mouse, ScrollDirection trackpad) {
  mouse_ = mouse;
  trackpad_ = trackpad;
}

void ScrollTap::stop() { tap_.remove(); }

platform::TapResult ScrollTap::receive(EventType type, platform::Event& event) {
  if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
    // One that stays disabled stays running; the next notice tries again.
    static_cast<void>(tap_.enableAgain());
    return platform::TapResult::pass;
  }
  // Any other event type passes on unchanged.
  if (type != EventType::scrollWheel) return platform::TapResult::pass;
  const ScrollDevice device = ScrollSplit::device(event.integerField(EventField::scrollPhase),
                                                  event.integerField(EventField::scrollMomentumPhase));
  // A wheel with neither phase uses the mouse direction; a gesture or momentum phase means the
  // trackpad direction.
  const ScrollDirection desired = device == ScrollDevice::mouse ? mouse_ : trackpad_;
  // Example: wanting natural while the system is natural needs no flip; wanting traditional does.
  if (!ScrollSplit::shouldInvert(desired, readSystemNatural())) return platform::TapResult::pass;
  // Writing one delta may make the system adjust the others of its axis, so
  // all six are read before the first is written.
  if (const std::optional<ScrollValues> flipped = readDeltas(event).inverted()) writeDeltas(event, *flipped);
  return platform::TapResult::pass;
}

bool ScrollTap::readSystemNatural() {
  const double now = tap_.system().uptime();
  // Example: after a read at uptime 10.0, events at 10.5 and 11.0 use the cache, since the gap
  // must exceed the interval; 11.2 reads again.
  if (!lastSystemRead_ || now - *lastSystemRead_ > preferenceReadInterval) {
    lastSystemRead_ = now;
    // A missing value reads as natural scrolling on, and without a domain the setting is always
    // taken as on.
    systemNatural_ = globalPreferences_ ? globalPreferences_->boolOnly(naturalScrollingKey).value_or(true) : true;
  }
  return systemNatural_;
}

}  // namespace pommelbox
