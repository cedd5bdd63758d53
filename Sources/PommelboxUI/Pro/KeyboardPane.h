#pragma once
// The Keyboard pane of the settings window: the Windows-keys card, the
// audio output's hot-key card when the app has one, the function-key card
// and the shortcut-remap card, in that order. Each card is a view of its
// controller; the pane keeps nothing of its own.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Views/View.h"
#include "PommelboxUI/Style/Rows.h"

namespace platform {
class EventMonitors;
class Workspace;
}  // namespace platform

namespace pommelbox {

class FunctionKeysSetting;
class ProController;
class WindowsKeysController;

struct KeyboardPaneContent {
  // None: the Windows-keys and remap cards are left out.
  std::shared_ptr<WindowsKeysController> windowsKeys;
  // None: the function-key card is left out.
  std::shared_ptr<FunctionKeysSetting> functionKeys;
  std::shared_ptr<ProController> pro;
  // The app's local event monitors, which the recorders use.
  std::shared_ptr<platform::EventMonitors> monitors;
  // Where a missing permission is given.
  PrivacyPanes privacyPanes;
  // Asks the user for an application: its bundle identifier, none when
  // cancelled.
  std::function<std::optional<std::string>()> pickApp;
  std::shared_ptr<platform::Workspace> workspace;
  // The second card; none: the other cards keep their places.
  std::optional<platform::views::View> audioShortcutCard;
};

platform::views::View KeyboardPane(KeyboardPaneContent content);

// The function-key card: reads the mode again each time it comes on screen.
platform::views::View FunctionKeysCard(std::shared_ptr<FunctionKeysSetting> setting);

}  // namespace pommelbox
