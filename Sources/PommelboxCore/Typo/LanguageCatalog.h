#pragma once
// Which typing languages exist for the input sources the user has enabled:
// Korean, Japanese romaji and Russian, in that order.

#include <memory>
#include <string>
#include <vector>

#include "PommelboxCore/Typo/TypingLanguage.h"

namespace platform {
class SpellChecker;
}

namespace pommelbox {

class EnabledSourceListing;

namespace LanguageCatalog {

// Russian needs Russian spell checking from `spellChecker`.
TypingLanguageList languages(const std::vector<std::string>& sourceIDs,
                             std::shared_ptr<const platform::SpellChecker> spellChecker);

// The languages of the enabled keyboard input sources, asked afresh each call.
TypingLanguageList enabledLanguages(const EnabledSourceListing& sources,
                                    std::shared_ptr<const platform::SpellChecker> spellChecker);

}  // namespace LanguageCatalog
}  // namespace pommelbox
