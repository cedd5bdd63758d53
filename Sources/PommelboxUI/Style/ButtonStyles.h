#pragma once
// The app's three button looks. Each reads whether the button is enabled from
// the environment, so a disabled button dims itself without being told.

#include "Platform/Views/View.h"
#include "PommelboxUI/Style/Design.h"

namespace pommelbox {

// The main action: white semibold text on the brand gradient.
struct PrimaryButtonStyle final : views::ButtonStyle {
  views::View makeBody(const views::ButtonStyleConfiguration& configuration) const override;
};

// Other actions: text in the primary colour on a faint tint of it.
struct SecondaryButtonStyle final : views::ButtonStyle {
  views::View makeBody(const views::ButtonStyleConfiguration& configuration) const override;
};

// Accent-coloured text and border on the control background.
struct OutlineButtonStyle final : views::ButtonStyle {
  views::View makeBody(const views::ButtonStyleConfiguration& configuration) const override;
};

}  // namespace pommelbox
