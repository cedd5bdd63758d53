#pragma once
// The text of the menu-bar pill: one label, or two with one of them active.

#include <cstdint>
#include <optional>
#include <string>

namespace pommelbox {

enum class IMELanguage : std::uint8_t;

struct StatusBadge {
  std::string first;
  // None draws a one-label pill; an empty text is a second label all the same.
  std::optional<std::string> second;
  // The first label is the active one; otherwise the second is.
  bool firstIsCurrent = true;

  static StatusBadge single(std::string text) { return {std::move(text), std::nullopt, true}; }
  // The app's own input method: its Korean label ("세" for the 3-set
  // layouts, else "한") beside "A", the active one after `language`.
  static StatusBadge ime(IMELanguage language, const std::optional<std::string>& koreanLayout);

  bool operator==(const StatusBadge&) const = default;
};

}  // namespace pommelbox
