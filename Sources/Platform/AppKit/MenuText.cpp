/*
 * Renders menu rows as plain text: each row kind picks a fixed prefix or marker, and menuText
 * joins the lines, ending each with a line feed.
 */
#include "Platform/AppKit/MenuText.h"

namespace platform {

namespace {
constexpr const char* kIndent = "    ";
}  // namespace

std::string menuTextLine(const MenuTextRow& row) {
  using Kind = MenuTextRow::Kind;
  switch (row.kind) {
    case Kind::check: return (row.isOn ? "[x] " : "[ ] ") + row.title;
    case Kind::action: return row.shortcut ? kIndent + row.title + "  " + *row.shortcut : kIndent + row.title;
    case Kind::header: return row.title;
    case Kind::text: return kIndent + row.title;
    case Kind::separator: return "---";
  }
  // Reached only for a kind value outside the enum; yields an empty line.
  return {};
}

std::string menuText(const std::vector<MenuTextRow>& rows) {
  std::string text;
  for (const MenuTextRow& row : rows) text += menuTextLine(row) + "\n";
  return text;
}

}  // namespace platform
