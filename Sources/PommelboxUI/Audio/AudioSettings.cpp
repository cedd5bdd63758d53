/*
 * Binds storedEnabled to enabledKey in the given defaults domain.
 */
#include "PommelboxUI/Audio/AudioSettings.h"

namespace pommelbox {

AudioSettings::AudioSettings(const std::shared_ptr<platform::DefaultsDomain>& defaults)
    : storedEnabled(nullptr, defaults, {.key = enabledKey}) {}

}  // namespace pommelbox
