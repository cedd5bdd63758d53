#pragma once
// Which focused elements typo correction may type into: text fields, text
// areas, combo boxes and search fields, never a password field.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pommelbox::TypingFieldRoles {

inline constexpr std::array<std::string_view, 4> textRoles{"AXTextField", "AXTextArea", "AXComboBox", "AXSearchField"};
inline constexpr std::array<std::string_view, 1> secureSubroles{"AXSecureTextField"};

bool isTypable(const std::optional<std::string>& role, const std::optional<std::string>& subrole);

}  // namespace pommelbox::TypingFieldRoles
