#pragma once
// The Keyboard pane of the settings window: the Windows-keys card, the
// audio output's hot-key card when the app has one, the function-key card
// and the shortcut-remap card, in that order. The other features' cards
// are views their modules make in the pane's slots (PaneParts.h), some
// over what the pane's owner hands them; the pane keeps nothing of its own.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Views/View.h"
#include "PommelboxUI/Features/PaneParts.h"
#include "PommelboxUI/Style/Rows.h"

namespace platform {
class EventMonitors;
class Workspace;
}  // namespace platform

namespace pommelbox {

struct KeyboardPaneContent {
  // The cards, top to bottom; a card left out leaves the others their
  // places.
  std::optional<platform::views::View> windowsKeysCard;
  std::optional<platform::views::View> audioShortcutCard;
  std::optional<platform::views::View> functionKeysCard;
  std::optional<platform::views::View> remapCard;
};

// What the pane's owner hands the cards of the other features.
struct KeyboardCardServices {
  // The app's local event monitors, which the recorders use.
  std::shared_ptr<platform::EventMonitors> monitors;
  // Where a missing permission is given.
  PrivacyPanes privacyPanes;
  // Asks the user for an application: its bundle identifier, none when
  // cancelled.
  std::function<std::optional<std::string>()> pickApp;
  std::shared_ptr<platform::Workspace> workspace;
};

// The other features' cards.
struct KeyboardPaneSlots {
  static constexpr PaneSlot<platform::views::View, KeyboardCardServices> windowsKeysCard{"keyboard.windowsKeys"};
  static constexpr PaneSlot<platform::views::View> audioShortcutCard{"keyboard.audioShortcut"};
  static constexpr PaneSlot<platform::views::View> functionKeysCard{"keyboard.functionKeys"};
  static constexpr PaneSlot<platform::views::View, KeyboardCardServices> remapCard{"keyboard.shortcutRemap"};
};

platform::views::View KeyboardPane(KeyboardPaneContent content);

}  // namespace pommelbox
