#pragma once
// Menus as plain values: a title and its items, each an item proper or a
// separator. Whoever shows a menu builds the value afresh; choosing an item
// hands the item back to whoever built it, which acts on its action name and
// represented object. Nothing here holds a target or a callback, so a menu
// can cross a process boundary as it is.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/PropertyList.h"

namespace platform {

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

  static MenuItem separator() { return MenuItem{.kind = Kind::separator, .enabled = false}; }
  bool isSeparator() const { return kind == Kind::separator; }

  bool operator==(const MenuItem&) const = default;
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;

  bool operator==(const Menu&) const = default;
};

}  // namespace platform
