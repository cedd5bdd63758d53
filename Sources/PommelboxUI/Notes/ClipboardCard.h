#pragma once
// The clipboard card of the drawer's settings pane: recording switched on
// (after a confirmation) and off, paused, how long and how many entries are
// kept, the apps whose copies are never recorded, clearing the history, and
// a warning when the system refuses the app the pasteboard. Every control
// reads and writes the notes settings (the app applies them to the watcher
// and the history) or acts on the clipboard model; the card keeps nothing
// of its own.
//
// Main thread only; the app chooser runs modally.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Views/Component.h"

namespace pommelbox {

class ClipboardViewModel;
class ClipboardWatcher;
class NotesSettings;

class ClipboardCard final : public platform::views::Component {
 public:
  // Runs the open panel with the app brought forward: the paths chosen,
  // none when cancelled.
  using Chooser = std::function<std::vector<std::string>(const platform::OpenPanel::Request&)>;

  ClipboardCard(std::shared_ptr<NotesSettings> settings, std::shared_ptr<ClipboardWatcher> watcher,
                std::shared_ptr<ClipboardViewModel> clipboard, Chooser choose);
  platform::views::View body() override;

 private:
  platform::views::View excludedApps();
  // An application picked by the user: its bundle identifier joins the
  // excluded apps; nothing for a cancel or a bundle without one.
  void chooseApp();

  std::shared_ptr<NotesSettings> settings_;
  std::shared_ptr<ClipboardWatcher> watcher_;
  std::shared_ptr<ClipboardViewModel> clipboard_;
  Chooser choose_;
};

}  // namespace pommelbox
