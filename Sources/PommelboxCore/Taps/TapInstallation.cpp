/*
 * Owns one session tap's port and run-loop source. install() creates the port, attaches it to the
 * run loop in the common modes and enables it, and stores both only when every step succeeded.
 * remove() undoes this, source first, and the destructor calls it.
 */
#include "PommelboxCore/Taps/TapInstallation.h"

#include "Platform/Events/EventSystem.h"

namespace pommelbox {

TapInstallation::TapInstallation(std::shared_ptr<platform::EventSystem> system) : system_(std::move(system)) {}

TapInstallation::~TapInstallation() { remove(); }

TapInstallation::Outcome TapInstallation::install(
    platform::TapOptions options, std::uint64_t mask,
    std::function<platform::TapResult(platform::EventType, platform::Event&)> callback) {
  if (port_) return Outcome::installed;
  auto port = system_->createTap(platform::TapLocation::session, platform::TapPlacement::headInsert, options, mask,
                                 std::move(callback));
  if (!port) return Outcome::tapRefused;
  auto source = port->addToRunLoop(system_->runLoop(), platform::RunLoop::commonModes);
  if (!source) {
    // The port is invalidated and not stored, so a failed install leaves no tap behind and port_
    // stays empty.
    port->invalidate();
    return Outcome::noRunLoopSource;
  }
  port->enable(true);
  port_ = std::move(port);
  source_ = std::move(source);
  return Outcome::installed;
}

void TapInstallation::remove() {
  if (source_) {
    system_->runLoop().removeSource(source_, platform::RunLoop::commonModes);
    source_->invalidate();
  }
  if (port_) {
    port_->enable(false);
    port_->invalidate();
  }
  source_.reset();
  port_.reset();
}

bool TapInstallation::enableAgain() {
  if (!port_) return false;
  port_->enable(true);
  // The state is read back, because enabling may not take.
  return port_->isEnabled();
}

}  // namespace pommelbox
