#pragma once
// What the clipboard watcher reads of the system: the general pasteboard and
// the application in front. LiveClipboardSource is the app's; anything else
// may stand in for it. Throws nothing: what cannot be read is absent.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pommelbox {

struct FrontmostApp {
  std::optional<std::string> bundleID;
  std::optional<std::string> name;  // display name
  bool operator==(const FrontmostApp&) const = default;
};

class ClipboardSource {
 public:
  virtual ~ClipboardSource() = default;

  // Raised by the system on every change of the pasteboard's content.
  virtual std::int64_t changeCount() const = 0;
  // The current content's type identifiers, in the pasteboard's order.
  virtual std::vector<std::string> types() const = 0;
  // The plain text; none when there is none or it cannot be read.
  virtual std::optional<std::string> readString() const = 0;
  // Both fields none when no application is in front.
  virtual FrontmostApp frontmostApp() const = 0;
  // Replaces the content by the text; answers the change count after it.
  virtual std::int64_t write(const std::string& text) = 0;
};

}  // namespace pommelbox
