#pragma once
// The general pasteboard: what was last copied, as one item offered in
// several types (identifier texts such as "public.utf8-plain-text"), each
// with its bytes.
//
// The change count goes up by one whenever the content is replaced: by
// clearContents() here, or by another application copying, as the control
// face plays it. Writing a type after clearContents() adds to the same
// content and leaves the count alone, as on the real system.
//
// The control face plays the other applications and the system: it copies
// content (raising the count), makes reads refused (the system's pasteboard
// privacy: the types stay visible, their data reads as none), and can run a
// hook at the start of every read of data, so that a test can copy
// "while" this process reads. All members are thread-safe; the hook runs
// with no lock held.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Pasteboard {
 public:
  class Control;  // the face tests play the world with: PasteboardControl.h

  static constexpr const char* typeString = "public.utf8-plain-text";
  // Files, as "file://" URLs, one per line.
  static constexpr const char* typeFileURL = "public.file-url";

  // One type of the content and its bytes.
  struct Representation {
    std::string type;
    std::string data;
    bool operator==(const Representation&) const = default;
  };

  Pasteboard();
  ~Pasteboard();
  Pasteboard(const Pasteboard&) = delete;
  Pasteboard& operator=(const Pasteboard&) = delete;

  std::int64_t changeCount() const;
  // The content's types in the order they were offered; empty when there is
  // no content.
  std::vector<std::string> types() const;
  // The bytes of that type as text; none when the content lacks the type or
  // reading is refused.
  std::optional<std::string> stringForType(const std::string& type) const;

  // Empties the content and answers the new change count.
  std::int64_t clearContents();
  // Adds (or replaces) one type of the current content; always true here.
  bool setString(const std::string& text, const std::string& type);

  // Adds the files (absolute paths) to the current content as file URLs,
  // as a file manager's copy does after clearContents(). False, with
  // nothing written, for an empty list or a path that cannot form a file
  // URL (relative, not UTF-8, holding NUL).
  bool writeFileURLs(const std::vector<std::string>& paths);
  // The local paths of the content's file URLs, in order; empty when it has
  // none or reading is refused. Entries that are not file URLs are skipped.
  std::vector<std::string> readFileURLs() const;
  // Whether at least one file URL can be read.
  bool containsFileURLs() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Representation> content_;
  std::int64_t changeCount_ = 0;
  bool refused_ = false;
  std::function<void()> onRead_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
