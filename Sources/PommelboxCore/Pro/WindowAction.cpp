/*
 * Maps each window action to its raw text and back; each text spells the enumerator's name.
 */
#include "PommelboxCore/Pro/WindowAction.h"

namespace pommelbox {

std::string_view toRaw(WindowAction action) {
  switch (action) {
    case WindowAction::leftHalf: return "leftHalf";
    case WindowAction::rightHalf: return "rightHalf";
    case WindowAction::fill: return "fill";
    case WindowAction::center: return "center";
    case WindowAction::nextScreen: return "nextScreen";
  }
  // Reached only for a value outside the five enumerators.
  return {};
}

template <>
std::optional<WindowAction> fromRaw<WindowAction>(std::string_view raw) {
  return fromRawAmong(allWindowActions, raw);
}

}  // namespace pommelbox
