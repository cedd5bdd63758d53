#include "PommelboxCore/Typo/TypingFieldRoles.h"

#include <algorithm>

namespace pommelbox::TypingFieldRoles {

bool isTypable(const std::optional<std::string>& role, const std::optional<std::string>& subrole) {
  if (!role || std::find(textRoles.begin(), textRoles.end(), *role) == textRoles.end()) return false;
  if (!subrole) return true;
  return std::find(secureSubroles.begin(), secureSubroles.end(), *subrole) == secureSubroles.end();
}

}  // namespace pommelbox::TypingFieldRoles
