/*
 * Decides whether an accessibility role and subrole name a text-editing element that is not a
 * secure field.
 */
#include "PommelboxCore/Typo/TypingFieldRoles.h"

#include <algorithm>

#include "PommelboxCore/Focus/TextEditingRoles.h"

namespace pommelbox::TypingFieldRoles {

bool isTypable(const std::optional<std::string>& role, const std::optional<std::string>& subrole) {
  if (!role || !TextEditingRoles::isText(*role)) return false;
  // A text role with no subrole is typable; a subrole on the secure list excludes it.
  if (!subrole) return true;
  return std::find(secureSubroles.begin(), secureSubroles.end(), *subrole) == secureSubroles.end();
}

}  // namespace pommelbox::TypingFieldRoles
