/*
 * Asks the platform event system whether secure event input is on; the static check asks the
 * shared system on each call, and an object asks the system it keeps.
 */
#include "PommelboxCore/SecureInput.h"

#include "Platform/Events/EventSystem.h"

namespace pommelbox {

bool SecureInput::isEnabled() { return platform::EventSystem::shared()->isSecureEventInputEnabled(); }

SystemSecureInput::SystemSecureInput(std::shared_ptr<const platform::EventSystem> system)
    : system_(std::move(system)) {}

SystemSecureInput::SystemSecureInput() : SystemSecureInput(platform::EventSystem::shared()) {}

bool SystemSecureInput::isEnabled() const { return system_->isSecureEventInputEnabled(); }

}  // namespace pommelbox
