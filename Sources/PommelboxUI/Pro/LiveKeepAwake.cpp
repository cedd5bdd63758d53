/*
 * Takes power assertions through PowerManagement and remembers their ids together with the options
 * they were taken for. hold() with the options already held does nothing, and with other options
 * it releases everything and takes a fresh set. release() and the destructor hand every id back.
 */
#include "PommelboxUI/Pro/LiveKeepAwake.h"

#include <string_view>
#include <utility>

namespace pommelbox {

std::shared_ptr<LiveKeepAwake> LiveKeepAwake::create(std::shared_ptr<platform::PowerManagement> power) {
  return std::make_shared<LiveKeepAwake>(platform::Passkey<LiveKeepAwake>{}, std::move(power));
}

LiveKeepAwake::LiveKeepAwake(platform::Passkey<LiveKeepAwake>, std::shared_ptr<platform::PowerManagement> power)
    : power_(std::move(power)) {}

LiveKeepAwake::~LiveKeepAwake() { release(); }

bool LiveKeepAwake::hold(bool display, bool preventLidSleep) {
  const Options wanted{display, preventLidSleep};
  if (held_ == wanted) return true;
  if (held_) release();

  namespace types = platform::pm_assertion_types;
  // For example, hold(false, true) asks for system idle sleep to be prevented, plus full system
  // sleep: two assertions.
  std::vector<std::string_view> kinds{display ? types::preventUserIdleDisplaySleep : types::preventUserIdleSystemSleep};
  if (preventLidSleep) kinds.push_back(types::preventSystemSleep);

  for (const std::string_view kind : kinds) {
    const auto created = power_->createAssertionWithName(kind, platform::assertionLevelOn, assertionName);
    if (created.status == platform::io_return::success) assertionIDs_.push_back(created.id);
  }
  // This keeps held_ present exactly when some id was taken, which release() relies on to clear
  // both together.
  if (assertionIDs_.empty()) {
    held_.reset();
  } else {
    held_ = wanted;
  }
  return held_.has_value();
}

void LiveKeepAwake::release() {
  for (const platform::IOPMAssertionID id : assertionIDs_) power_->releaseAssertion(id);
  assertionIDs_.clear();
  held_.reset();
}

}  // namespace pommelbox
