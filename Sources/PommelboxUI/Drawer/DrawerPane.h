#pragma once
// The Drawer pane of the settings window: the drawer switched on and off,
// how it opens (a corner, the notch or its hot key), the hot key recorded,
// and the clipboard and file-search cards. A thin view over the drawer's
// settings and coordinator, which follows its settings by itself; the pane
// keeps only its recording in progress and the refusal of the last one.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Drawer/DrawerGeometry.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxUI/Shared/ShortcutResult.h"

namespace platform {
class EventMonitors;
class Workspace;
}  // namespace platform

namespace pommelbox {

class ClipboardViewModel;
class ClipboardWatcher;
class DrawerCoordinator;
class NotesSettings;
class SearchService;
class SearchSettings;
class ShortcutCaptureMonitor;

// What the pane shows and uses: the drawer's own, and the notes' and file
// search's settings cards, which the drawer's module hands in from the
// modules it is built over. Without a coordinator the pane shows only its
// title; a card shows only when all it needs is there.
struct DrawerPaneContent {
  std::shared_ptr<DrawerCoordinator> drawer;
  std::shared_ptr<SearchService> search;
  std::shared_ptr<SearchSettings> searchSettings;
  std::shared_ptr<NotesSettings> notes;
  std::shared_ptr<ClipboardWatcher> watcher;
  std::shared_ptr<ClipboardViewModel> clipboard;
  // Where the hot key is recorded: the app's local monitors.
  std::shared_ptr<platform::EventMonitors> monitors;
  // Whether the system already uses a shortcut.
  std::function<bool(const ShortcutKey&)> systemConflict;
  // Runs the open panel with the app brought forward.
  std::function<std::vector<std::string>(const platform::OpenPanel::Request&)> choose;
  std::shared_ptr<platform::Workspace> workspace;
  std::function<double()> now;  // seconds since 1970
  std::string locale;
};

platform::views::View DrawerPane(DrawerPaneContent content);

// The text of a trigger kind, as its row shows it.
std::string triggerTitle(DrawerTriggerKind kind);

}  // namespace pommelbox
