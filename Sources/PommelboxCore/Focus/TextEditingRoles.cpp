/*
 * Tests a role against the text-role list by exact, case-sensitive string comparison.
 */
#include "PommelboxCore/Focus/TextEditingRoles.h"

#include <algorithm>

namespace pommelbox::TextEditingRoles {

bool isText(std::optional<std::string_view> role) {
  return role && std::find(text.begin(), text.end(), *role) != text.end();
}

}  // namespace pommelbox::TextEditingRoles
