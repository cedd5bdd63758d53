#pragma once
// The card in which the user picks the Mac shortcut each remappable
// Windows-style shortcut produces, puts the defaults back, and keeps named
// sets of these outputs (presets). Every change is made, checked and stored
// by the Windows keys controller; the card keeps only which row records,
// which row's last key was refused, and the preset name being typed.
//
// Recording takes the next key press through the shortcut recorder, so
// while a row records no field, button or pane shortcut sees the keyboard.
// A refused key leaves the output as it was and marks the row until the
// next recording starts; Escape alone ends the recording with no change.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Views/Component.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"

namespace platform {
class EventMonitors;
}

namespace pommelbox {

class ShortcutCaptureMonitor;
class WindowsKeysController;

class ShortcutRemapCard final : public platform::views::Component {
 public:
  // `monitors` are the app's local event monitors, which the recorder uses.
  ShortcutRemapCard(std::shared_ptr<WindowsKeysController> windowsKeys,
                    std::shared_ptr<platform::EventMonitors> monitors);
  ~ShortcutRemapCard() override;

  platform::views::View body() override;

  // The identifiers of a row and of its two buttons.
  static std::string rowIdentifier(WindowsShortcut shortcut);
  static std::string changeIdentifier(WindowsShortcut shortcut);
  static std::string resetIdentifier(WindowsShortcut shortcut);

 private:
  platform::views::View row(WindowsShortcut shortcut);
  platform::views::View presets();
  void startCapture(WindowsShortcut shortcut);
  void endCapture();

  std::shared_ptr<WindowsKeysController> windowsKeys_;
  std::shared_ptr<ShortcutCaptureMonitor> capture_;
  std::optional<WindowsShortcut> capturing_;  // the row recording a new output
  std::optional<WindowsShortcut> rejected_;   // the row whose last key was refused
  std::string presetName_;
};

}  // namespace pommelbox
