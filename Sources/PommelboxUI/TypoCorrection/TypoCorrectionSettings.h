#pragma once
// Typo correction's settings in the standard domain, read once when made:
//
//   "typoCorrectEnabled"     Boolean, default off: the stored switch
//   "typoCorrectExcluded"    texts, default the terminals: apps left alone
//   "typoCorrectExceptions"  texts, none by default: words never corrected
//   "typoKoreanSpelling"     Boolean, default on
//
// Only a stored Boolean sets a switch; a list with an element that is no
// text counts as absent; stored words are not checked again. Every change
// but the stored switch's is announced to `owner`.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Setting.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

struct TypoCorrectionSettings {
  static constexpr const char* enabledKey = "typoCorrectEnabled";
  static constexpr const char* excludedKey = "typoCorrectExcluded";
  static constexpr const char* exceptionsKey = "typoCorrectExceptions";
  static constexpr const char* koreanSpellingKey = "typoKoreanSpelling";

  // Reads; writes nothing.
  TypoCorrectionSettings(platform::ObservableObject* owner, const std::shared_ptr<platform::DefaultsDomain>& defaults);

  // The user's choice, which whether correction runs may differ from.
  platform::Setting<bool> storedEnabled;
  platform::Setting<std::vector<std::string>> excluded;    // insertion order
  platform::Setting<std::vector<std::string>> exceptions;  // insertion order
  platform::Setting<bool> koreanSpelling;
};

}  // namespace pommelbox
