#pragma once
// Which kind of element has the keyboard focus in the frontmost app: a text
// field (where Home, Return and Control+X keep their text meaning) or
// Finder's file view (where Return opens and Forward Delete deletes). The
// probes answer false whenever the focused element's role cannot be read.
// The text roles are the ones typo correction reads too (Focus/TextEditingRoles.h).

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "PommelboxCore/Engine/TextEditingProbing.h"
#include "PommelboxCore/Focus/TextEditingRoles.h"

namespace pommelbox {

class FocusedElementReader;

class FileViewFocusProbing {
 public:
  virtual ~FileViewFocusProbing() = default;
  virtual bool isFileViewFocused() = 0;
};

namespace FileViewRoles {

inline constexpr std::array<std::string_view, 7> file{
    "AXList", "AXOutline", "AXTable", "AXBrowser", "AXScrollArea", "AXGroup", "AXOpaqueProviderGroup"};
// False for no role.
bool isFileView(std::optional<std::string_view> role);

}  // namespace FileViewRoles

// A text field, text area, combo box or search field has the focus.
class LiveTextEditingProbe final : public TextEditingProbing {
 public:
  explicit LiveTextEditingProbe(std::shared_ptr<FocusedElementReader> reader) : reader_(std::move(reader)) {}
  bool isTextEditingFocused() override;

 private:
  std::shared_ptr<FocusedElementReader> reader_;
};

// A list, outline, table, browser or one of the groups that hold Finder's
// file views has the focus.
class LiveFileViewProbe final : public FileViewFocusProbing {
 public:
  explicit LiveFileViewProbe(std::shared_ptr<FocusedElementReader> reader) : reader_(std::move(reader)) {}
  bool isFileViewFocused() override;

 private:
  std::shared_ptr<FocusedElementReader> reader_;
};

}  // namespace pommelbox
