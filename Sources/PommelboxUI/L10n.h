#pragma once
// Texts shown to the user, looked up by key each time they are shown: the
// current language's table, else the English one, else the key itself. The
// language is chosen once at start.

#include <string>
#include <string_view>

namespace pommelbox {

enum class L10nLanguage { english, korean };

namespace L10n {

L10nLanguage language();
// Meant for launch only; texts already shown keep their language.
void setLanguage(L10nLanguage language);

std::string text(std::string_view key);

}  // namespace L10n

}  // namespace pommelbox
