#pragma once
// Which kind of element has the keyboard focus in the frontmost app: a text
// field (where Home, Return and Control+X keep their text meaning) or
// Finder's file view (where Return opens and Forward Delete deletes).

#include <array>
#include <optional>
#include <string_view>

namespace pommelbox {

class FileViewFocusProbing {
 public:
  virtual ~FileViewFocusProbing() = default;
  virtual bool isFileViewFocused() = 0;
};

namespace TextEditingRoles {

inline constexpr std::array<std::string_view, 4> text{"AXTextField", "AXTextArea", "AXComboBox", "AXSearchField"};
// False for no role.
bool isText(std::optional<std::string_view> role);

}  // namespace TextEditingRoles

namespace FileViewRoles {

inline constexpr std::array<std::string_view, 7> file{"AXList",  "AXOutline", "AXTable",
                                                      "AXBrowser", "AXScrollArea", "AXGroup",
                                                      "AXOpaqueProviderGroup"};
// False for no role.
bool isFileView(std::optional<std::string_view> role);

}  // namespace FileViewRoles

}  // namespace pommelbox
