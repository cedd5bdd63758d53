/*
 * Builds the Cat tab from the current values of CatSettings each time body() runs; the constructor
 * observes the settings object. The switch card always comes first, the motion note only while
 * motionLimited answers true, and the options card last, disabled while the cat is off.
 */
#include "PommelboxUI/Cat/CatPane.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

CatPane::CatPane(Content content) : content_(std::move(content)) { observe(*content_.settings); }

views::View CatPane::body() {
  using namespace views;
  const std::shared_ptr<CatSettings>& settings = content_.settings;
  // Each checkbox is bound to its setting, so ticking it writes the setting and its key at once.
  const auto checkbox = [](Key title, const platform::Setting<bool>& setting, const char* identifier) {
    return Toggle(L10n::t(title), setting.binding())
        .toggleStyle(ToggleStyle::checkbox)
        .accessibilityIdentifier(identifier);
  };
  std::vector<View> cards;
  cards.push_back(
      VStack(HAlign::leading, 8,
             {switchRow(L10n::t(Key::catEnable), settings->enabled.binding(), "cat.enabled", FontWeight::semibold),
              note(L10n::t(Key::catEnableDesc))})
          .modifier(Card{16}));
  // Called only when present, and asked once per build: a change of the system's motion state
  // shows only when the tab is built again.
  if (content_.motionLimited && content_.motionLimited())
    cards.push_back(note(L10n::t(Key::catMotionNote))
                        .frame({.maxWidth = infinity, .alignment = Alignment::leading})
                        .modifier(Card{16})
                        .accessibilityIdentifier("cat.motionNote"));
  cards.push_back(VStack(HAlign::leading, 10,
                         {checkbox(Key::catShowBadge, settings->showBadge, "cat.showBadge"),
                          checkbox(Key::catHourlyChime, settings->hourlyChime, "cat.hourlyChime"),
                          checkbox(Key::catHideDuringFocus, settings->hideDuringFocus, "cat.hideDuringFocus"),
                          Button(L10n::t(Key::catResetPosition),
                                 [reset = content_.resetPosition] {
                                   // Without a reset function the button does nothing.
                                   if (reset) reset();
                                 })
                              .buttonStyle(SecondaryButtonStyle{})
                              .accessibilityIdentifier("cat.resetPosition")})
                      .modifier(Card{16})
                      .disabled(!settings->enabled()));
  // Two or three cards, 20 points apart, depending on the motion note.
  return PaneContainer(L10n::t(Key::tabCat), std::nullopt, true, {VStack(HAlign::leading, 20, std::move(cards))});
}

}  // namespace pommelbox
