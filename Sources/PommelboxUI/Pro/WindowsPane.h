#pragma once
// The Windows pane of the settings window: the window actions with their
// global hot keys, recorded anew or put back to their defaults, and focus
// dimming with its strength. The hot-key rows keep the one recording in
// progress and the refusal of the last one; everything else is the
// tool-features controller's.
//
// Recording takes the next key press the app receives (Escape alone
// cancels with nothing changed). Starting on another row moves the
// recording there; a refusal stays shown until the next recording starts
// or a row is reset, and a reset leaves a running recording alone.
//
// Main thread only.

#include <memory>
#include <string>

#include "Platform/Views/View.h"
#include "PommelboxCore/Pro/WindowAction.h"

namespace platform {
class EventMonitors;
}

namespace pommelbox {

class ProController;

// `monitors` are the app's local event monitors, which the recorder uses.
platform::views::View WindowsPane(std::shared_ptr<ProController> pro,
                                  std::shared_ptr<platform::EventMonitors> monitors);
platform::views::View WindowShortcutRows(std::shared_ptr<ProController> pro,
                                         std::shared_ptr<platform::EventMonitors> monitors);

// The identifiers of a row's hot-key text and of its two buttons.
std::string windowShortcutIdentifier(WindowAction action);
std::string windowShortcutChangeIdentifier(WindowAction action);
std::string windowShortcutResetIdentifier(WindowAction action);

}  // namespace pommelbox
