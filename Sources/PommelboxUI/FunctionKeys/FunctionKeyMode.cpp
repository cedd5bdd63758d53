#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"

#include <cstdint>

#include "Platform/Foundation/Defaults.h"
#include "Platform/HID/HIDManager.h"

namespace pommelbox {

LiveFunctionKeyMode::LiveFunctionKeyMode(std::shared_ptr<platform::HIDSystem> hid,
                                         std::shared_ptr<platform::DefaultsDomain> globalDefaults)
    : hid_(std::move(hid)), globalDefaults_(std::move(globalDefaults)) {}

std::optional<bool> LiveFunctionKeyMode::standardFunctionKeys() const {
  if (auto connection = hid_->openParameterConnection()) {
    std::uint32_t mode = 0;
    if (connection->getParameter(parameter, mode) == platform::hidReturn::success) return mode != 0;
  }
  return globalDefaults_->boolOnly(preference);
}

bool LiveFunctionKeyMode::setStandardFunctionKeys(bool standard) {
  auto connection = hid_->openParameterConnection();
  if (!connection) return false;
  const platform::IOReturn written = connection->setParameter(parameter, standard ? 1 : 0);
  connection.reset();
  if (written != platform::hidReturn::success) return false;
  // The mode is changed by now; the preference only keeps what System
  // Settings shows in step, so its outcome does not decide the answer.
  (void)globalDefaults_->set(preference, platform::PlistValue(standard));
  return true;
}

}  // namespace pommelbox
