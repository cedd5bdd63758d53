/*
 * Checks the menu built by EditMenu::make: two untitled top-level items, each with a submenu. The
 * first submenu is empty. The second, titled "Edit", holds Undo, Redo, a separator, Cut, Copy,
 * Paste and Select All, each enabled and with its action, key equivalent and modifiers.
 */
#include "PommelboxUI/App/EditMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace pommelbox {
namespace {

using platform::MenuItem;

TEST(EditMenu, TheApplicationSlotThenTheSevenEditRowsInOrder) {
  const platform::Menu menu = EditMenu::make();
  ASSERT_EQ(menu.items.size(), 2u);
  for (const MenuItem& top : menu.items) {
    EXPECT_EQ(top.title, "");
    ASSERT_TRUE(top.submenu);
  }
  EXPECT_TRUE(menu.items[0].submenu->items.empty());

  const platform::Menu& edit = *menu.items[1].submenu;
  EXPECT_EQ(edit.title, "Edit");
  // The expected rows in menu order. A row whose fields are all null stands for the separator, so
  // seven rows give six commands.
  const struct {
    const char* title;
    const char* action;
    const char* key;
    std::uint32_t modifiers;
  } rows[] = {
      {"Undo", "undo:", "z", MenuItem::commandKey},
      {"Redo", "redo:", "z", MenuItem::commandKey | MenuItem::shiftKey},
      {nullptr, nullptr, nullptr, 0},
      {"Cut", "cut:", "x", MenuItem::commandKey},
      {"Copy", "copy:", "c", MenuItem::commandKey},
      {"Paste", "paste:", "v", MenuItem::commandKey},
      {"Select All", "selectAll:", "a", MenuItem::commandKey},
  };
  // Asserted rather than expected, so indexing edit.items by the row index below cannot run past
  // its end.
  ASSERT_EQ(edit.items.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const MenuItem& item = edit.items[i];
    // A separator has no title, action or key to compare, so only isSeparator is checked.
    if (rows[i].title == nullptr) {
      EXPECT_TRUE(item.isSeparator()) << i;
      continue;
    }
    EXPECT_EQ(item.title, rows[i].title);
    EXPECT_EQ(item.action, rows[i].action) << item.title;
    EXPECT_EQ(item.keyEquivalent, rows[i].key) << item.title;
    EXPECT_EQ(item.keyEquivalentModifiers, rows[i].modifiers) << item.title;
    EXPECT_TRUE(item.enabled) << item.title;
  }
}

}  // namespace
}  // namespace pommelbox
