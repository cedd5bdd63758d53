/*
 * Builds the main menu whose Edit items carry the standard selector actions. This lets text fields
 * in the app's windows receive the usual editing keys.
 */
#include "PommelboxUI/App/EditMenu.h"

#include <memory>
#include <utility>

namespace pommelbox::EditMenu {

namespace {

// Modifiers default to Command alone. Redo passes Command with Shift, which is what tells it apart
// from Undo, since both use "z".
platform::MenuItem row(std::string title, std::string action, std::string key,
                       std::uint32_t modifiers = platform::MenuItem::commandKey) {
  return platform::MenuItem{.title = std::move(title),
                            .action = std::move(action),
                            .keyEquivalent = std::move(key),
                            .keyEquivalentModifiers = modifiers};
}

}  // namespace

platform::Menu make() {
  using platform::MenuItem;
  auto edit = std::make_shared<const platform::Menu>(
      platform::Menu{"Edit",
                     {
                         row("Undo", "undo:", "z"),
                         row("Redo", "redo:", "z", MenuItem::commandKey | MenuItem::shiftKey),
                         MenuItem::separator(),
                         row("Cut", "cut:", "x"),
                         row("Copy", "copy:", "c"),
                         row("Paste", "paste:", "v"),
                         row("Select All", "selectAll:", "a"),
                     }});
  // The first item stands for the application menu, which the system takes from the first slot.
  // For that reason the Edit menu must come second.
  return platform::Menu{"", {MenuItem{.submenu = std::make_shared<const platform::Menu>()}, MenuItem{.submenu = edit}}};
}

}  // namespace pommelbox::EditMenu
