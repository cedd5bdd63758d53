#include "PommelboxUI/Keyboard/KeyboardPane.h"

#include <utility>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/ToolPaneScaffold.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

View KeyboardPane(KeyboardPaneContent content) {
  // Each card by its own identity, so that one coming or going moves no
  // other card's state.
  std::vector<View> cards;
  if (content.windowsKeysCard) cards.push_back(content.windowsKeysCard->id("windowsKeys"));
  if (content.audioShortcutCard) cards.push_back(content.audioShortcutCard->id("audioShortcut"));
  if (content.functionKeysCard) cards.push_back(content.functionKeysCard->id("functionKeys"));
  if (content.remapCard) cards.push_back(content.remapCard->id("shortcutRemap"));
  return ToolPaneScaffold(L10n::t(Key::tabKeyboard), std::nullopt, std::move(cards));
}

}  // namespace pommelbox
