/*
 * Recognises the input method's own sources by their id prefix and English layouts by fixed ids.
 * An absent id is never the input method's.
 */
#include "PommelboxCore/InputSources/PommelIMEIdentifiers.h"

namespace pommelbox::PommelIMEBridge {

bool isIMESource(std::optional<std::string_view> sourceID) { return sourceID && sourceID->starts_with(sourceIDPrefix); }

bool isEnglishSource(std::string_view id) {
  return id == "com.apple.keylayout.ABC" || id.starts_with("com.apple.keylayout.US") ||
         id == "com.apple.keylayout.British" || id == "com.apple.keylayout.Australian" ||
         id == "com.apple.keylayout.Canadian";
}

}  // namespace pommelbox::PommelIMEBridge
