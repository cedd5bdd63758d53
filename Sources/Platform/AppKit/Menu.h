#pragma once
// Menus as plain values: a title and its items, each an item proper or a
// separator. Whoever shows a menu builds the value afresh; choosing an item
// hands the item back to whoever built it, which acts on its action name and
// represented object. Nothing here holds a callback, so a menu can cross a
// process boundary as it is; only an item's target, an object of the
// process that built the menu, stays behind.
//
// An item may open a submenu (the Edit menu of an application's main menu),
// shared between copies of the item, as the menu value it is.
//
// An item may name a target: the object that performs its action when the
// item is chosen (a plug-in's own object, in a menu its host shows). The
// item holds it weakly; a target that is gone performs nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Views/Symbols.h"

namespace platform {

struct Menu;
struct MenuItem;

// What performs a menu item's action when it is chosen.
class MenuTarget {
 public:
  virtual ~MenuTarget() = default;
  // Performs the action named `action` (as "copyPath:"); the chosen item is
  // the sender. An action the target does not know does nothing.
  virtual void performAction(const std::string& action, const MenuItem& sender) = 0;
};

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
  // Who performs the action; none: whoever built the menu, by its name.
  std::weak_ptr<MenuTarget> target;
  // The system symbol shown before the title; none: no image.
  std::optional<views::SymbolName> image;
  // A number the builder tells items apart by (a size in points, …).
  std::int64_t tag = 0;

  // The flags word's bits, narrowed to the width menus keep.
  static constexpr std::uint32_t shiftKey = static_cast<std::uint32_t>(keys::shiftFlag);
  static constexpr std::uint32_t controlKey = static_cast<std::uint32_t>(keys::controlFlag);
  static constexpr std::uint32_t optionKey = static_cast<std::uint32_t>(keys::optionFlag);
  static constexpr std::uint32_t commandKey = static_cast<std::uint32_t>(keys::commandFlag);

  static MenuItem separator() { return MenuItem{.kind = Kind::separator, .enabled = false}; }
  bool isSeparator() const { return kind == Kind::separator; }

  // Submenus compare by what they hold, targets by the object they name.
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
         representedObject == other.representedObject && keyEquivalentModifiers == other.keyEquivalentModifiers &&
         !target.owner_before(other.target) && !other.target.owner_before(target) && image == other.image &&
         tag == other.tag;
}

// The image of the system symbol `name`, as a menu item shows it; none when
// the system has no drawing of that name.
std::optional<views::SymbolName> systemSymbolImage(std::string_view name);

}  // namespace platform
