/*
 * Binds the four typo-correction settings to the defaults domain.
 */
#include "PommelboxUI/TypoCorrection/TypoCorrectionSettings.h"

#include "PommelboxUI/Shared/FeatureSettings.h"

namespace pommelbox {

// `storedEnabled` gets no owner, so its changes are not announced; the other three report to
// `owner`.
TypoCorrectionSettings::TypoCorrectionSettings(platform::ObservableObject* owner,
                                               const std::shared_ptr<platform::DefaultsDomain>& defaults)
    : storedEnabled(nullptr, defaults, feature_settings::boolean(enabledKey, false)),
      excluded(owner, defaults, {.key = excludedKey, .defaultValue = feature_settings::defaultExcludedBundleIDs()}),
      exceptions(owner, defaults, {.key = exceptionsKey}),
      koreanSpelling(owner, defaults, feature_settings::boolean(koreanSpellingKey, true)) {}

}  // namespace pommelbox
