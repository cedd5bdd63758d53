/*
 * Builds the one Boolean setting from the owner and domain through the feature-settings helper,
 * defaulting to on.
 */
#include "PommelboxUI/InputMethod/InputMethodSettings.h"

#include "PommelboxUI/Shared/FeatureSettings.h"

namespace pommelbox {

InputMethodSettings::InputMethodSettings(platform::ObservableObject* owner,
                                         const std::shared_ptr<platform::DefaultsDomain>& defaults)
    : selectOnToggle(owner, defaults, feature_settings::boolean(selectOnToggleKey, true)) {}

}  // namespace pommelbox
