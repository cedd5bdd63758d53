#pragma once
// Menus as plain values: a title and its items, each an item proper or a
// separator. Whoever shows a menu builds the value afresh; choosing an item
// hands the item back to whoever built it, which acts on its action name and
// represented object. Nothing here holds a target or a callback, so a menu
// can cross a process boundary as it is.
//
// An item may open a submenu (the Edit menu of an application's main menu),
// shared between copies of the item, as the menu value it is.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/PropertyList.h"

namespace platform {

struct Menu;

struct MenuItem {
  enum class Kind { item, separator };

  Kind kind = Kind::item;
  std::string title;
  // The name of what choosing the item does (empty: nothing; a heading).
  std::string action;
  std::string keyEquivalent;
  bool enabled = true;
  bool checked = false;
  // What the builder wants back when the item is chosen (a source id, …).
  std::optional<PlistValue> representedObject;
  // The modifier keys held with `keyEquivalent`, as the platform numbers them.
  std::uint32_t keyEquivalentModifiers = commandKey;
  // The menu the item opens; none: it opens none.
  std::shared_ptr<const Menu> submenu;

  static constexpr std::uint32_t shiftKey = 1u << 17;
  static constexpr std::uint32_t controlKey = 1u << 18;
  static constexpr std::uint32_t optionKey = 1u << 19;
  static constexpr std::uint32_t commandKey = 1u << 20;

  static MenuItem separator() { return MenuItem{.kind = Kind::separator, .enabled = false}; }
  bool isSeparator() const { return kind == Kind::separator; }

  // Submenus compare by what they hold.
  bool operator==(const MenuItem& other) const;
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;

  bool operator==(const Menu&) const = default;
};

inline bool MenuItem::operator==(const MenuItem& other) const {
  const bool sameSubmenu = submenu == other.submenu || (submenu && other.submenu && *submenu == *other.submenu);
  return sameSubmenu && kind == other.kind && title == other.title && action == other.action &&
         keyEquivalent == other.keyEquivalent && enabled == other.enabled && checked == other.checked &&
         representedObject == other.representedObject && keyEquivalentModifiers == other.keyEquivalentModifiers;
}

}  // namespace platform
