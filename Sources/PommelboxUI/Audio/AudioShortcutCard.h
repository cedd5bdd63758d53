#pragma once
// The card of the output hot key, for the Keyboard pane: a switch, the key
// with Change and Reset (Reset only while the key is not the default), a
// red line when a recorded key was refused and an orange one while the
// system will not register the key. The key row is dimmed while the hot key
// is off; a red message outlives switching it off and on. A recording ends
// with the first press, with Escape, or when the card leaves the screen.

#include <functional>
#include <memory>

#include "Platform/Views/View.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxUI/Shared/ShortcutResult.h"

namespace platform {
class EventMonitors;
}

namespace pommelbox {

class AudioShortcutController;

struct AudioShortcutCardContent {
  std::shared_ptr<AudioShortcutController> shortcut;
  // Stores a recorded key, with the app's checks (AudioFeature::addPaneParts).
  std::function<ShortcutResult(const ShortcutKey&)> store;
  // What the recorder listens with; none: a set of its own that sees no keys.
  std::shared_ptr<platform::EventMonitors> monitors;
};

platform::views::View AudioShortcutCard(AudioShortcutCardContent content);

}  // namespace pommelbox
