/*
 * Builds the General pane from the given content alone, keeping no state between rebuilds.
 * dotColor() picks the status dot's color. statusCard() adds a way to System Settings only for the
 * two missing-permission lines. settingsCard() stacks the launch-at-login row, the label switch
 * and the optional automatic-check row. GeneralPane() puts the update banner, status card,
 * settings card and onboarding button in that order.
 */
#include "PommelboxUI/Settings/GeneralPane.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

// Green when all is well, gray while paused or starting, orange for a
// problem.
Color dotColor(StatusLine line) {
  switch (line) {
    case StatusLine::ok: return Color::green;
    case StatusLine::paused:
    case StatusLine::starting: return Color::gray;
    case StatusLine::permissionMissing:
    case StatusLine::tapDisabled:
    case StatusLine::accessibilityMissing:
    case StatusLine::configProblem: return Color::orange;
  }
  // Reached only by a value outside the named cases; such a value shows gray like a starting
  // engine.
  return Color::gray;
}

View statusCard(StatusLine line, const PrivacyPanes& panes) {
  std::vector<View> row{Circle().fill(dotColor(line)).frame(9, 9),
                        Text(L10n::t(Key::generalStatus)).foreground(Color::secondaryLabel),
                        Text(MenuBuilder::statusTitle(line)).fontWeight(FontWeight::medium), Spacer()};
  // Only these two lines get buttons; tapDisabled and configProblem show orange with no way out
  // from here.
  if (line == StatusLine::permissionMissing)
    row.push_back(
        Button(L10n::t(Key::actionOpenPrivacy), panes.openInputMonitoring).buttonStyle(SecondaryButtonStyle{}));
  if (line == StatusLine::accessibilityMissing)
    for (View& button : privacyPaneButtons(panes)) row.push_back(std::move(button));
  return HStack(VAlign::center, 8, std::move(row)).modifier(Card{16});
}

View settingsCard(const GeneralPaneContent& content) {
  // An unavailable login item still shows its switch, greyed out, rather than dropping the row.
  std::vector<View> launchRows{switchRow(L10n::t(Key::generalLaunchAtLogin), content.launchAtLogin)
                                   .disabled(content.launch == LoginItemStatus::unavailable)
                                   .accessibilityIdentifier("generalLaunchAtLogin")};
  // The approval note and its button appear only while the system waits for approval.
  if (content.launch == LoginItemStatus::requiresApproval)
    launchRows.push_back(HStack(
        VAlign::center, 8,
        {warningNote(L10n::t(Key::generalLaunchNeedsApproval)),
         Button(L10n::t(Key::generalOpenLoginItems), content.openLoginItems).buttonStyle(SecondaryButtonStyle{})}));
  std::vector<View> rows{VStack(HAlign::leading, 6, std::move(launchRows)).padding(14), Divider(),
                         switchRow(L10n::t(Key::generalShowLabel), content.showSourceLabel)
                             .accessibilityIdentifier("generalShowLabel")
                             .padding(14)};
  // Without an automatic-check view, the divider before it is left out too, so no trailing divider
  // remains.
  if (content.updateAutoCheck) {
    rows.push_back(Divider());
    rows.push_back(content.updateAutoCheck->padding(14));
  }
  return VStack(HAlign::center, 0, std::move(rows)).modifier(Card{0});
}

}  // namespace

View GeneralPane(const GeneralPaneContent& content) {
  std::vector<View> cards;
  // The banner, when given, sits above everything else.
  if (content.updateBanner) cards.push_back(*content.updateBanner);
  cards.push_back(statusCard(content.status, content.privacyPanes));
  cards.push_back(settingsCard(content));
  cards.push_back(
      Button(L10n::t(Key::generalRunOnboarding), content.runOnboardingAgain).buttonStyle(SecondaryButtonStyle{}));
  return PaneContainer(L10n::t(Key::tabGeneral), std::nullopt, false, {VStack(HAlign::leading, 20, std::move(cards))});
}

}  // namespace pommelbox
