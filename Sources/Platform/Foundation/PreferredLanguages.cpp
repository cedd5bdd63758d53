/*
 * Converts locale names into hyphenated language identifiers and gathers them from the entries of
 * LANGUAGE, then from LC_ALL, LC_MESSAGES and LANG, keeping only the first occurrence of each. The
 * reader is a parameter, so any source of variables can stand in for the process environment.
 */
#include "Platform/Foundation/PreferredLanguages.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

std::optional<std::string> languageIdentifier(std::string_view localeName) {
  // The name is cut at the first '.' or '@': "de_DE@euro" gives "de_DE", and "C.UTF-8" gives "C",
  // which yields none.
  std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  std::string identifier(name);
  std::replace(identifier.begin(), identifier.end(), '_', '-');
  return identifier;
}

std::vector<std::string> preferredLanguages(const EnvironmentReader& environment) {
  std::vector<std::string> languages;
  const auto add = [&languages](std::string_view localeName) {
    std::optional<std::string> identifier = languageIdentifier(localeName);
    // A linear search keeps the first place: LANGUAGE "fr" together with LANG "fr.UTF-8" gives a
    // single "fr".
    if (identifier && std::find(languages.begin(), languages.end(), *identifier) == languages.end())
      languages.push_back(std::move(*identifier));
  };
  if (const std::optional<std::string> list = environment("LANGUAGE")) {
    std::string_view rest = *list;
    // "fr::en" or a trailing ':' yields empty segments, which languageIdentifier turns into none.
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      add(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // A variable that is set but empty adds nothing, because its empty name gives none.
    if (const std::optional<std::string> value = environment(name)) add(*value);
  }
  return languages;
}

std::vector<std::string> preferredLanguages() {
  return preferredLanguages([](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace platform
