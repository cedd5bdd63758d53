#pragma once
// Every text the app shows, looked up by key each time it is shown: the
// current language's table, else the English table, else the key itself. An
// entry with an empty text counts as present.
//
// Naming a text:
//   L10n::t(L10n::Key::menuQuit)                        a plain text
//   L10n::t(L10n::Key::batteryLowNotice, name, percent) a format key filled
//       with its arguments (texts and integers; see formatArguments(Key))
//   L10n::string("relnotes.1.0.0")                      a key built at run time
// Keys that are not formats are never formatted, whatever is passed: their
// texts may hold a "%" of their own. A format argument the text cannot take
// (or a conversion it cannot fill) stays as written rather than reading past
// what was given.
//
// What stays process-wide, and why: the language and the tables. Views,
// menus, notices and controllers look texts up wherever they build them, and
// the language is the process's, not one object's: it is fixed for the life
// of the process, chosen at the first lookup from the user's preferred
// languages (a change of the system language shows at the next launch). The
// tables are the shipped ones, in the resources folder the program's main
// hands over (useResources) before the first lookup, each read once, at the
// first lookup that needs it, and kept until the process ends. Nothing else
// is kept between lookups.
// Tests choose both for a scope through the control face, L10nControl.h.

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Format.h"
#include "PommelboxUI/L10n/L10nKey.h"
#include "PommelboxUI/L10n/L10nLanguage.h"

namespace pommelbox {

enum class FinderMenuItem : std::uint8_t;
enum class ModifierKey : std::uint8_t;
enum class WindowsShortcut : std::uint8_t;
struct ShortcutKey;
class TextTable;
class Trigger;

namespace L10n {

// Where the shipped tables are: the program's resources folder
// (PlatformServices::resourcesFolder()), as its main hands it over before
// any text is looked up; none, or never told: no shipped tables, and every
// text is its key. Once the tables are read, a later call changes nothing.
void useResources(std::optional<std::string> resources);

// The language of this process's texts.
L10nLanguage language();

// The language for a list of language identifiers, most preferred first: the
// first identifier that is "ko" or "en", or begins with one of them followed
// by "-", ignoring case, decides; English when none does. Only the hyphen
// form counts ("ko_KR" and "kor" match nothing).
L10nLanguage detect(const std::vector<std::string>& preferred);

std::string t(Key key);
std::string format(Key key, std::span<const platform::FormatArgument> arguments);
template <class... Arguments>
requires(sizeof...(Arguments) > 0) std::string t(Key key, Arguments&&... arguments) {
  const platform::FormatArgument list[] = {platform::FormatArgument(std::forward<Arguments>(arguments))...};
  return format(key, list);
}

// A key given as text: catalogue names and the run-time keys alike.
std::string string(std::string_view key);

// A language's whole table as the lookups read it, for the features that
// list entries by prefix (the release notes under "relnotes.").
const TextTable& table(L10nLanguage language);

// The label of a virtual key code, the same in both languages ("Return",
// "F5", "A"); "Key " and the code in decimal for a code without one.
std::string keyLabel(std::uint16_t keyCode);
// The name of one side-specific modifier key ("Right Command").
std::string keyName(ModifierKey key);
// A shortcut's modifier names, Control, Option, Shift then Command (left
// before right), and its key label, joined by " + ".
std::string shortcutName(const ShortcutKey& shortcut);
// A Windows-style shortcut's name, under "shortcut." and its raw value.
std::string shortcutName(WindowsShortcut shortcut);
// The name of a Finder menu item, as the menu and its settings show it.
std::string finderItemName(FinderMenuItem item);
// A shortcut in symbols: ⌃⌥⇧⌘ for the families held, then the key label
// ("↩" for Return), with nothing between them.
std::string compactShortcutName(const ShortcutKey& shortcut);
// A modifier tap's key name, or a shortcut's long form.
std::string triggerName(const Trigger& trigger);

}  // namespace L10n
}  // namespace pommelbox
