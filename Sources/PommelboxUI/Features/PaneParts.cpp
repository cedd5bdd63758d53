/*
 * Looks up slot fills by name, and throws for the assembly's faults: one name used by slots of
 * different types, a second fill of a slot, and a fill nothing took.
 */
#include "PommelboxUI/Features/PaneParts.h"

#include <stdexcept>
#include <string>

namespace pommelbox {

PaneParts::Entry* PaneParts::find(std::string_view slot, const std::type_info& type) const {
  for (const auto& entry : entries_) {
    // Slots match by the text of their names, not by address, so two PaneSlot constants with one
    // name are the same slot.
    if (entry->slot != slot) continue;
    // Two hosts that named their slots alike.
    if (entry->type != type) throw std::logic_error("two slots of different kinds are named " + std::string(slot));
    return entry.get();
  }
  return nullptr;
}

void PaneParts::refuseSecondFill(std::string_view slot) {
  throw std::logic_error("two modules fill the slot " + std::string(slot));
}

void PaneParts::requireAllTaken() const {
  for (const auto& entry : entries_)
    if (!entry->taken)
      throw std::logic_error("no pane or window takes the part filled for " + std::string(entry->slot));
}

}  // namespace pommelbox
