/*
 * Maps each of the five shortcut groups to its localised heading and to a fixed array of its
 * members in display order. The arrays are constexpr at namespace scope with static storage, so
 * the spans that shortcuts returns stay valid for the whole run.
 */
#include "PommelboxUI/WindowsKeys/WindowsShortcutGroup.h"

#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

namespace {

using WS = WindowsShortcut;

constexpr std::array<WS, 8> editGroup{WS::copy, WS::paste,     WS::cut,  WS::undo,
                                      WS::redo, WS::selectAll, WS::save, WS::find};
constexpr std::array<WS, 4> documentGroup{WS::newDocument, WS::newTab, WS::close, WS::print};
constexpr std::array<WS, 6> textGroup{WS::home,        WS::end,      WS::documentStart,
                                      WS::documentEnd, WS::wordLeft, WS::wordRight};
constexpr std::array<WS, 4> finderGroup{WS::finderRename, WS::finderOpen, WS::finderDelete, WS::finderNewFolder};
constexpr std::array<WS, 2> windowGroup{WS::closeWindow, WS::forceQuit};

}  // namespace

std::string title(WindowsShortcutGroup group) {
  switch (group) {
    case WindowsShortcutGroup::edit: return L10n::t(L10n::Key::wkGroupEdit);
    case WindowsShortcutGroup::document: return L10n::t(L10n::Key::wkGroupDocument);
    case WindowsShortcutGroup::text: return L10n::t(L10n::Key::wkGroupText);
    case WindowsShortcutGroup::finder: return L10n::t(L10n::Key::wkGroupFinder);
    case WindowsShortcutGroup::window: return L10n::t(L10n::Key::wkGroupWindow);
  }
  // Reached only with a value outside the enum's five, for which the heading is empty.
  return {};
}

std::span<const WindowsShortcut> shortcuts(WindowsShortcutGroup group) {
  switch (group) {
    case WindowsShortcutGroup::edit: return editGroup;
    case WindowsShortcutGroup::document: return documentGroup;
    case WindowsShortcutGroup::text: return textGroup;
    case WindowsShortcutGroup::finder: return finderGroup;
    case WindowsShortcutGroup::window: return windowGroup;
  }
  // As with the heading, a value outside the five gets a span with no members.
  return {};
}

}  // namespace pommelbox
