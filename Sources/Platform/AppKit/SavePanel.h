#pragma once
// The save panel: asks the user where to save a file, proposing a name in a
// starting folder, and answers the path chosen or that the user cancelled.
// It only chooses; writing the file is the caller's.
//
// Nothing is shown on this system. The control face plays the user: each
// run answers the next scripted choice; with none scripted, the user takes
// the proposed name in the starting folder (the home folder the panel was
// made with when none is given). A proposed name that is no single file
// name (empty, ".", "..", or holding "/") cannot be taken as it stands, and
// the unscripted user cancels. Main thread only; the run returns when the
// user has answered.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SavePanel {
 public:
  class Control;  // the face tests play the user with: SavePanelControl.h

  static constexpr const char* plainTextType = "public.plain-text";

  struct Request {
    std::string nameFieldValue;                    // the proposed file name
    std::optional<std::string> directory;          // the starting folder
    std::vector<std::string> allowedContentTypes;  // type identifiers; empty allows any
    bool canCreateDirectories = false;
    bool operator==(const Request&) const = default;
  };

  // `homeFolder`: where the panel starts when the request names no folder.
  explicit SavePanel(std::string homeFolder);
  ~SavePanel();
  SavePanel(const SavePanel&) = delete;
  SavePanel& operator=(const SavePanel&) = delete;

  // Runs the panel modally: the path the user chose, or none when the user
  // cancelled.
  std::optional<std::string> runModal(const Request& request);

 private:
  std::string homeFolder_;
  std::deque<std::optional<std::string>> scripted_;
  std::vector<Request> requests_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
