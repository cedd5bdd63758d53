/*
 * Joins the output name, input name and volume of a profile into one localized line, using "Keep"
 * for each part the profile leaves unset.
 */
#include "PommelboxUI/Audio/AudioProfileText.h"

#include "PommelboxCore/Audio/AudioProfile.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

std::string AudioProfileText::summary(const AudioProfile& profile) {
  using L10n::Key;
  const std::string keep = L10n::t(Key::audioKeep);
  // For example, 35 becomes "35%", and no volume becomes the "Keep" text.
  const std::string volume = profile.volume ? std::to_string(*profile.volume) + "%" : keep;
  return L10n::t(Key::audioOutputLabel) + ": " + profile.outputName.value_or(keep) + " \u00B7 " +
         L10n::t(Key::audioInputLabel) + ": " + profile.inputName.value_or(keep) + " \u00B7 " +
         L10n::t(Key::audioVolumeLabel) + ": " + volume;
}

}  // namespace pommelbox
