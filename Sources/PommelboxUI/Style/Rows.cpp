/*
 * Builds the shared row pieces from the platform's view functions and the localisation table; each
 * function returns a new view and keeps no state.
 */
#include "PommelboxUI/Style/Rows.h"

#include <utility>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace views;

View note(std::string text) { return Text(std::move(text)).font(TextStyle::callout).foreground(Color::secondaryLabel); }

View warningNote(std::string text) { return Text(std::move(text)).font(TextStyle::callout).foreground(Color::orange); }

View switchRow(const std::string& title, Binding<bool> isOn, std::string identifier, std::optional<FontWeight> weight) {
  View text = Text(title);
  // Without a weight, the title keeps the text's default weight.
  if (weight) text = text.fontWeight(*weight);
  View toggle = Toggle(title, std::move(isOn)).toggleStyle(ToggleStyle::switchStyle).labelsHidden();
  // An empty identifier leaves the switch unnamed.
  if (!identifier.empty()) toggle = toggle.accessibilityIdentifier(std::move(identifier));
  return HStack({std::move(text), Spacer(), std::move(toggle)});
}

std::vector<View> privacyPaneButtons(const PrivacyPanes& panes) {
  return {
      Button(L10n::t(L10n::Key::actionOpenAccessibility), panes.openAccessibility).buttonStyle(SecondaryButtonStyle{}),
      Button(L10n::t(L10n::Key::actionOpenInputMonitoring), panes.openInputMonitoring)
          .buttonStyle(SecondaryButtonStyle{}),
  };
}

View StateInWords::body(View content) const {
  std::string value;
  // Checks pinned before selected and joins the localised words with a comma and a space: both set
  // gives the pinned word, then ", ", then the selected word.
  for (const auto& [holds, key] : {std::pair{pinned, L10n::Key::pinned}, {selected, L10n::Key::selected}})
    if (holds) value += (value.empty() ? "" : ", ") + L10n::t(key);
  // With neither flag set, the content is returned unchanged, with no accessibility value.
  if (value.empty()) return content;
  return content.accessibilityValue(std::move(value));
}

}  // namespace pommelbox
