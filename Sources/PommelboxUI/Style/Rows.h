#pragma once
// The small pieces the panes, sections and cards share beside the card look:
// the secondary note under a control, the orange warning line, a setting's
// switch row, and the two buttons to the privacy pages of System Settings
// that the keyboard features need. Texts come in localised.

#include <functional>
#include <string>
#include <vector>

#include "Platform/Views/Binding.h"
#include "Platform/Views/View.h"

namespace pommelbox {

namespace views = platform::views;

// Callout text in the secondary colour: a description, a hint, a status.
views::View note(std::string text);
// Callout text in orange: a problem or a refusal the user should see.
views::View warningNote(std::string text);

// The title, a flexible space and a switch whose own label is empty and
// hidden, at the stack's default spacing. `identifier`, when not empty,
// names the switch; a row named as a whole gets its identifier from the
// caller.
views::View switchRow(views::View title, views::Binding<bool> isOn, std::string identifier = {});

// What opens the Accessibility and the Input Monitoring pages of System
// Settings.
struct PrivacyPanes {
  std::function<void()> openAccessibility;
  std::function<void()> openInputMonitoring;
};

// Their two buttons in the secondary look, Accessibility first, for the
// caller's stack.
std::vector<views::View> privacyPaneButtons(const PrivacyPanes& panes);

}  // namespace pommelbox
