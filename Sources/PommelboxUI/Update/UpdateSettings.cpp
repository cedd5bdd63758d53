/*
 * Binds the one autoCheck setting to its key with a default of true, decoding through boolValue;
 * owner receives the change notices.
 */
#include "PommelboxUI/Update/UpdateSettings.h"

namespace pommelbox {

UpdateSettings::UpdateSettings(platform::ObservableObject* owner,
                               const std::shared_ptr<platform::DefaultsDomain>& defaults)
    : autoCheck(owner, defaults,
                {.key = autoCheckKey, .defaultValue = true, .decode = [](const platform::PlistValue& value) {
                   return value.boolValue();
                 }}) {}

}  // namespace pommelbox
