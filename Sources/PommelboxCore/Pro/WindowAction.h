#pragma once
// The window actions of the tool features. Their hot keys are kept in the
// tool features' shortcut store under the raw values.

#include <array>
#include <optional>
#include <string_view>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class WindowAction { leftHalf, rightHalf, fill, center, nextScreen };

inline constexpr std::array<WindowAction, 5> allWindowActions{WindowAction::leftHalf, WindowAction::rightHalf,
                                                              WindowAction::fill, WindowAction::center,
                                                              WindowAction::nextScreen};

std::string_view toRaw(WindowAction action);
template <>
std::optional<WindowAction> fromRaw<WindowAction>(std::string_view raw);

}  // namespace pommelbox
