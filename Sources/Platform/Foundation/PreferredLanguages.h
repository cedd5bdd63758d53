#pragma once
// The user's preferred languages, most preferred first, as language
// identifiers in the hyphen form ("ko-KR", "en"). This system keeps them in
// the locale environment rather than in a list of its own: LANGUAGE (a
// colon-separated list), then LC_ALL, LC_MESSAGES and LANG, in that order of
// precedence.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Reads one environment variable; none when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;

// The identifier of one locale name: the codeset (".UTF-8") and modifier
// ("@euro") dropped and "_" turned into "-", so "ko_KR.UTF-8" gives "ko-KR".
// None for the locales that name no language ("C", "POSIX", "C.UTF-8") and
// for an empty name.
std::optional<std::string> languageIdentifier(std::string_view localeName);

// Each variable's identifiers in the order above, without repeats and
// without the names that give none.
std::vector<std::string> preferredLanguages(const EnvironmentReader& environment);
// The same over the process environment.
std::vector<std::string> preferredLanguages();

}  // namespace platform
