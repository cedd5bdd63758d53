#pragma once
// Which focused elements typo correction may type into: the elements that
// edit text (text fields, text areas, combo boxes and search fields, the
// list the Windows keys read too: Focus/TextEditingRoles.h), never a password
// field.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pommelbox::TypingFieldRoles {

inline constexpr std::array<std::string_view, 1> secureSubroles{"AXSecureTextField"};

bool isTypable(const std::optional<std::string>& role, const std::optional<std::string>& subrole);

}  // namespace pommelbox::TypingFieldRoles
