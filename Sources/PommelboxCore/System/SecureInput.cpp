/*
 * Reports secure event input by asking the shared event system on each call; it keeps no state of
 * its own.
 */
#include "PommelboxCore/System/SecureInput.h"

#include "Platform/Events/EventSystem.h"

namespace pommelbox {

SystemSecureInput::SystemSecureInput(std::shared_ptr<const platform::EventSystem> system)
    : system_(std::move(system)) {}

bool SystemSecureInput::isEnabled() const { return system_->isSecureEventInputEnabled(); }

}  // namespace pommelbox
