#pragma once
// The Keyboard pane of the settings window: the Windows-keys card, the
// audio output's hot-key card when the app has one, the function-key card
// and the shortcut-remap card, in that order. The other features' cards
// are views their modules make (PaneParts) over what the pane's owner put
// in first; the pane keeps nothing of its own.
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

struct KeyboardPaneContent {
  // What the pane's owner hands the cards of the other features, first
  // the app's local event monitors, which the recorders use.
  std::shared_ptr<platform::EventMonitors> monitors;
  // Where a missing permission is given.
  PrivacyPanes privacyPanes;
  // Asks the user for an application: its bundle identifier, none when
  // cancelled.
  std::function<std::optional<std::string>()> pickApp;
  std::shared_ptr<platform::Workspace> workspace;

  // The cards, top to bottom; a card left out leaves the others their
  // places.
  std::optional<platform::views::View> windowsKeysCard;
  std::optional<platform::views::View> audioShortcutCard;
  // None: the function-key card is left out.
  std::shared_ptr<FunctionKeysSetting> functionKeys;
  std::optional<platform::views::View> remapCard;
};

platform::views::View KeyboardPane(KeyboardPaneContent content);

// The function-key card: reads the mode again each time it comes on screen.
platform::views::View FunctionKeysCard(std::shared_ptr<FunctionKeysSetting> setting);

}  // namespace pommelbox
