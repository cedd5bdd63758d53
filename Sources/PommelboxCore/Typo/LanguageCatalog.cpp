/*
 * Builds the typing languages for a list of enabled keyboard source IDs: Korean when the catalog
 * finds layouts for the IDs, Japanese for the first romaji source, and Russian for a listed
 * Russian source. The list holds them in that order, each at most once; enabledLanguages only
 * passes in the listing's IDs.
 */
#include "PommelboxCore/Typo/LanguageCatalog.h"

#include <algorithm>

#include "Platform/AppKit/SpellChecker.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/InputSources/EnabledSourceListing.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/MappedLanguage.h"

namespace pommelbox::LanguageCatalog {

TypingLanguageList languages(const std::vector<std::string>& ids,
                             std::shared_ptr<const platform::SpellChecker> spellChecker) {
  TypingLanguageList out;
  KoreanLayoutList layouts = KoreanLayoutCatalog::layouts(ids);
  if (!layouts.empty()) out.push_back(std::make_shared<const KoreanLanguage>(std::move(layouts)));

  auto romaji = std::find_if(ids.begin(), ids.end(), [](const std::string& id) {
    return id.starts_with("com.apple.inputmethod.Kotoeri.RomajiTyping") && id.ends_with(".Japanese");
  });
  // The matched ID becomes the source to switch to after text, with a minimum of 2 kana.
  if (romaji != ids.end()) out.push_back(std::make_shared<const JapaneseLanguage>(*romaji, 2));

  // Russian IDs are tried in the order of russianSourceIDs, not of ids.
  for (const std::string_view russianID : MappedLanguages::russianSourceIDs) {
    if (std::find(ids.begin(), ids.end(), russianID) == ids.end()) continue;
    if (auto russian = MappedLanguages::russian(std::string(russianID), spellChecker)) out.push_back(russian);
    // The loop stops at the first listed Russian ID even when russian() yields none for it, so
    // later Russian IDs are not tried.
    break;
  }
  return out;
}

TypingLanguageList enabledLanguages(const EnabledSourceListing& sources,
                                    std::shared_ptr<const platform::SpellChecker> spellChecker) {
  return languages(sources.enabledKeyboardSourceIDs(), std::move(spellChecker));
}

}  // namespace pommelbox::LanguageCatalog
