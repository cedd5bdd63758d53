#pragma once
// The open panel: asks the user to choose existing files or folders, and
// answers the paths chosen. It only chooses; opening them is the caller's.
//
// Nothing is shown on this system. The control face plays the user: each
// run answers the next scripted choice; with none scripted, the user
// cancels, since there is nothing a panel could choose on its own. Main
// thread only; the run returns when the user has answered.

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class OpenPanel {
 public:
  class Control;  // the face tests play the user with: OpenPanelControl.h

  // The content type of application bundles, chosen as files.
  static constexpr const char* applicationType = "com.apple.application";

  struct Request {
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    std::vector<std::string> allowedContentTypes;  // type identifiers; empty allows any
    std::string directory;                         // the starting folder; empty: the last one used
    std::string message;                           // shown above the list; empty: none
    std::string prompt;                            // the confirm button's title; empty: the system's
    bool operator==(const Request&) const = default;
  };

  OpenPanel();
  ~OpenPanel();
  OpenPanel(const OpenPanel&) = delete;
  OpenPanel& operator=(const OpenPanel&) = delete;

  // Runs the panel modally: the paths the user chose, in the order chosen;
  // empty when the user cancelled or confirmed without a choice.
  std::vector<std::string> runModal(const Request& request);

 private:
  std::deque<std::vector<std::string>> scripted_;
  std::vector<Request> requests_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
