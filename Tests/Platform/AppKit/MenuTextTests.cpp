/*
 * Checks the plain-text form of menus. menuTextLine gives one line for each kind of row: checks as
 * "[x] " or "[ ] " before the title, actions and plain text indented by four spaces with any key
 * equivalent after two spaces, headers unindented, separators as "---". menuText ends each line
 * with a line feed. The file also checks that MenuItem compares submenus by their contents.
 */
#include "Platform/AppKit/MenuText.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/Menu.h"

namespace platform {
namespace {

TEST(MenuText, EachKindOfRowHasItsLine) {
  const struct {
    MenuTextRow row;
    const char* line;
  } cases[] = {
      {MenuTextRow::check("Caps Lock", true), "[x] Caps Lock"},
      {MenuTextRow::check("Caps Lock", false), "[ ] Caps Lock"},
      {MenuTextRow::action("Settings…"), "    Settings…"},
      {MenuTextRow::action("Left", "⌃⌥←"), "    Left  ⌃⌥←"},
      {MenuTextRow::action("Left", ""), "    Left  "},
      {MenuTextRow::header("입력 전환"), "입력 전환"},
      {MenuTextRow::text("한국어 → ABC"), "    한국어 → ABC"},
      {MenuTextRow::separator(), "---"},
      {MenuTextRow::check("", false), "[ ] "},
  };
  // Streaming the expected line names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(menuTextLine(c.row), c.line) << c.line;
}

TEST(MenuText, AMenuIsItsLinesEachEndedByALineFeed) {
  EXPECT_EQ(menuText({}), "");
  EXPECT_EQ(menuText({MenuTextRow::header("Pommelbox"), MenuTextRow::separator(), MenuTextRow::action("Quit")}),
            "Pommelbox\n---\n    Quit\n");
}

TEST(Menu, SubmenusCompareByWhatTheyHold) {
  const auto edit = [](std::string title) {
    return std::make_shared<const Menu>(Menu{"Edit", {MenuItem{.title = std::move(title), .action = "copy:"}}});
  };
  MenuItem a{.submenu = edit("Copy")};
  MenuItem b{.submenu = edit("Copy")};
  EXPECT_EQ(a, b);
  b.submenu = edit("Paste");
  EXPECT_NE(a, b);
  // An item opening no submenu differs from one opening a submenu.
  b.submenu = nullptr;
  EXPECT_NE(a, b) << "an item opening an empty-titled submenu is not one opening none";
  // A default item's modifiers are the command key alone.
  EXPECT_EQ(MenuItem{}.keyEquivalentModifiers, MenuItem::commandKey);
}

}  // namespace
}  // namespace platform
