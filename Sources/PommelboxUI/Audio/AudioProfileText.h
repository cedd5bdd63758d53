#pragma once
// The one line under a profile's trigger in the Audio pane: what it does to
// the output, the input and the volume, always in that order, each "Keep"
// when the profile leaves it alone. Only the stored names are shown, never
// the UIDs.

#include <string>

namespace pommelbox {

struct AudioProfile;

namespace AudioProfileText {

// "Output: Headphones · Input: Keep · Volume: 35%".
std::string summary(const AudioProfile& profile);

}  // namespace AudioProfileText

}  // namespace pommelbox
