#include "PommelboxUI/Settings/GeneralPane.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Update/UpdateRows.h"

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
  return Color::gray;
}

View statusCard(StatusLine line, const PrivacyPanes& panes) {
  std::vector<View> row{Circle().fill(dotColor(line)).frame(9, 9),
                        Text(L10n::t(Key::generalStatus)).foreground(Color::secondaryLabel),
                        Text(MenuBuilder::statusTitle(line)).fontWeight(FontWeight::medium), Spacer()};
  if (line == StatusLine::permissionMissing)
    row.push_back(
        Button(L10n::t(Key::actionOpenPrivacy), panes.openInputMonitoring).buttonStyle(SecondaryButtonStyle{}));
  if (line == StatusLine::accessibilityMissing)
    for (View& button : privacyPaneButtons(panes)) row.push_back(std::move(button));
  return HStack(VAlign::center, 8, std::move(row)).modifier(Card{16});
}

View settingsCard(const GeneralPaneContent& content) {
  std::vector<View> launchRows{switchRow(Text(L10n::t(Key::generalLaunchAtLogin)), content.launchAtLogin)
                                   .disabled(content.launch == LoginItemStatus::unavailable)
                                   .accessibilityIdentifier("generalLaunchAtLogin")};
  if (content.launch == LoginItemStatus::requiresApproval)
    launchRows.push_back(HStack(
        VAlign::center, 8,
        {warningNote(L10n::t(Key::generalLaunchNeedsApproval)),
         Button(L10n::t(Key::generalOpenLoginItems), content.openLoginItems).buttonStyle(SecondaryButtonStyle{})}));
  return VStack(HAlign::center, 0,
                {VStack(HAlign::leading, 6, std::move(launchRows)).padding(14), Divider(),
                 switchRow(Text(L10n::t(Key::generalShowLabel)), content.showSourceLabel)
                     .accessibilityIdentifier("generalShowLabel")
                     .padding(14),
                 Divider(),
                 VStack(HAlign::leading, 4,
                        {component<UpdateAutoRow>(content.updates), Text(L10n::t(Key::updAutoHint))
                                                                        .font(TextStyle::caption)
                                                                        .foreground(Color::secondaryLabel)
                                                                        .fixedSize(false, true)})
                     .padding(14)})
      .modifier(Card{0});
}

}  // namespace

View GeneralPane(const GeneralPaneContent& content) {
  return PaneContainer(L10n::t(Key::tabGeneral), std::nullopt, false,
                       {VStack(HAlign::leading, 20,
                               {component<UpdateBanner>(content.updates),
                                statusCard(content.status, content.privacyPanes), settingsCard(content),
                                Button(L10n::t(Key::generalRunOnboarding), content.runOnboardingAgain)
                                    .buttonStyle(SecondaryButtonStyle{})})});
}

}  // namespace pommelbox
