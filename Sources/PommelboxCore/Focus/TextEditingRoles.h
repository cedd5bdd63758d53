#pragma once
// The roles of the elements that edit text: text fields, text areas, combo
// boxes and search fields. One list for every reader of the focused element
// that asks whether text is being edited: the Windows keys (where Home,
// Return and Control+X keep their text meaning) and typo correction (which
// types only into such an element, and never into a password field; see
// Typo/TypingFieldRoles.h).

#include <array>
#include <optional>
#include <string_view>

namespace pommelbox::TextEditingRoles {

inline constexpr std::array<std::string_view, 4> text{"AXTextField", "AXTextArea", "AXComboBox", "AXSearchField"};
// False for no role.
bool isText(std::optional<std::string_view> role);

}  // namespace pommelbox::TextEditingRoles
