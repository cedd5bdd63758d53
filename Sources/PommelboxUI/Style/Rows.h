#pragma once
// The small pieces the panes, sections and cards share beside the card look:
// the secondary note under a control, the orange warning line, a setting's
// switch row, the two buttons to the privacy pages of System Settings that
// the keyboard features need, and the words for what a row shows only by a
// symbol or a colour. Texts come in localised.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/Binding.h"
#include "Platform/Views/Font.h"
#include "Platform/Views/View.h"

namespace pommelbox {

namespace views = platform::views;

// Callout text in the secondary colour: a description, a hint, a status.
views::View note(std::string text);
// Callout text in orange: a problem or a refusal the user should see.
views::View warningNote(std::string text);

// The title, a flexible space and a switch, at the stack's default spacing.
// The switch's own label is the title, hidden: what a screen reader says of
// it. `weight`, when given, sets the title's. `identifier`, when not empty,
// names the switch; a row named as a whole gets its identifier from the
// caller.
views::View switchRow(const std::string& title, views::Binding<bool> isOn, std::string identifier = {},
                      std::optional<views::FontWeight> weight = std::nullopt);

// What opens the Accessibility and the Input Monitoring pages of System
// Settings.
struct PrivacyPanes {
  std::function<void()> openAccessibility;
  std::function<void()> openInputMonitoring;
};

// Their two buttons in the secondary look, Accessibility first, for the
// caller's stack.
std::vector<views::View> privacyPaneButtons(const PrivacyPanes& panes);

// What a row or a choice shows only by a symbol or a colour, in words for
// assistive technologies, as the view's accessibility value: "pinned",
// "selected", or both in that order; a view in neither state keeps no
// value. A modifier: row.modifier(StateInWords{.selected = chosen}).
struct StateInWords {
  bool pinned = false;    // a pinned memo or clipboard entry
  bool selected = false;  // the chosen one of a set: a tab, a key, a row

  views::View body(views::View content) const;
};

}  // namespace pommelbox
