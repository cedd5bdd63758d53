/*
 * Converts locale names into language identifiers and checks the ordered list preferredLanguages
 * builds from a lookup of environment variables. An identifier joins language and territory with a
 * hyphen and drops the codeset after '.' and the modifier after '@'; "C", "POSIX" and empty names
 * give none. The list takes the LANGUAGE entries first, then LC_ALL, LC_MESSAGES and LANG,
 * skipping empty entries and counting repeats once, even across variables.
 */
#include "Platform/Foundation/PreferredLanguages.h"

#include <gtest/gtest.h>

#include <map>

namespace platform {
namespace {

TEST(PreferredLanguages, LocaleNamesBecomeIdentifiers) {
  const struct {
    const char* locale;
    std::optional<std::string> identifier;
  } cases[] = {
      {"ko_KR.UTF-8", "ko-KR"},
      {"ko_KR", "ko-KR"},
      {"en_US.ISO-8859-1", "en-US"},
      {"sr_RS@latin", "sr-RS"},
      {"de_DE.UTF-8@euro", "de-DE"},
      {"ko", "ko"},
      {"en-GB", "en-GB"},
      {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},
      {"", std::nullopt},
      {".UTF-8", std::nullopt},
  };
  // Streaming the locale name labels the failing case.
  for (const auto& c : cases) EXPECT_EQ(languageIdentifier(c.locale), c.identifier) << c.locale;
}

TEST(PreferredLanguages, ListFollowsThePrecedenceOfTheVariables) {
  const struct {
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
  } cases[] = {
      {{}, {}},
      {{{"LANG", "ko_KR.UTF-8"}}, {"ko-KR"}},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP.UTF-8"}, {"LANGUAGE", "ko:en_GB"}},
       {"ko", "en-GB", "ja-JP", "fr-FR", "en-US"}},
      // "C" names no language; empty entries of LANGUAGE are skipped; repeats count once.
      {{{"LC_ALL", "C"}, {"LANGUAGE", ":ko_KR::ko_KR"}, {"LANG", "ko_KR.UTF-8"}}, {"ko-KR"}},
      {{{"LC_ALL", ""}, {"LANG", "C.UTF-8"}}, {}},
  };
  for (const auto& c : cases) {
    // Looks each name up in the case's map: a missing name gives nullopt, which is unlike an entry
    // that holds an empty string.
    const auto read = [&c](const std::string& name) -> std::optional<std::string> {
      const auto found = c.environment.find(name);
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(preferredLanguages(read), c.expected);
  }
}

}  // namespace
}  // namespace platform
