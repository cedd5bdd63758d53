#include "PommelboxUI/Settings/GeneralPane.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Settings/PaneContainer.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/UpdateRows.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

views::Color GeneralPane::dotColor(StatusLine line) {
  switch (line) {
    case StatusLine::ok: return views::Color::green;
    case StatusLine::paused:
    case StatusLine::starting: return views::Color::gray;
    case StatusLine::permissionMissing:
    case StatusLine::tapDisabled:
    case StatusLine::accessibilityMissing:
    case StatusLine::configProblem: return views::Color::orange;
  }
  return views::Color::gray;
}

GeneralPane::GeneralPane(std::shared_ptr<AppModel> model) : model_(std::move(model)) { observe(*model_); }

views::View GeneralPane::body() {
  using namespace views;
  return PaneContainer(L10n::t(Key::tabGeneral), std::nullopt, false,
                       {VStack(HAlign::leading, 20,
                               {component<UpdateBanner>(model_->updates()), statusCard(), settingsCard(),
                                Button(L10n::t(Key::generalRunOnboarding), [model = model_] {
                                  model->runOnboardingAgain();
                                }).buttonStyle(SecondaryButtonStyle{})})});
}

views::View GeneralPane::statusCard() const {
  using namespace views;
  const StatusLine line = model_->statusLine();
  std::vector<View> row{Circle().fill(dotColor(line)).frame(9, 9),
                        Text(L10n::t(Key::generalStatus)).foreground(Color::secondaryLabel),
                        Text(MenuBuilder::statusTitle(line)).fontWeight(FontWeight::medium), Spacer()};
  const auto button = [this](Key title, void (AppModel::*action)()) {
    return Button(L10n::t(title), [model = model_, action] { ((*model).*action)(); })
        .buttonStyle(SecondaryButtonStyle{});
  };
  if (line == StatusLine::permissionMissing)
    row.push_back(button(Key::actionOpenPrivacy, &AppModel::openInputMonitoringSettings));
  if (line == StatusLine::accessibilityMissing) {
    row.push_back(button(Key::actionOpenAccessibility, &AppModel::openAccessibilitySettings));
    row.push_back(button(Key::actionOpenInputMonitoring, &AppModel::openInputMonitoringSettings));
  }
  return HStack(VAlign::center, 8, std::move(row)).modifier(Card{16});
}

views::View GeneralPane::switchRow(std::string title, views::Binding<bool> isOn) {
  using namespace views;
  return HStack({Text(std::move(title)), Spacer(),
                 Toggle("", std::move(isOn)).toggleStyle(ToggleStyle::switchStyle).labelsHidden()});
}

views::View GeneralPane::settingsCard() const {
  using namespace views;
  const LoginItemStatus launch = model_->launchStatus();
  const std::shared_ptr<AppModel> model = model_;
  std::vector<View> launchRows{
      switchRow(L10n::t(Key::generalLaunchAtLogin), Binding<bool>(
                                                        [model] {
                                                          const LoginItemStatus s = model->launchStatus();
                                                          return s == LoginItemStatus::enabled ||
                                                                 s == LoginItemStatus::requiresApproval;
                                                        },
                                                        [model](bool on) { model->setLaunchAtLogin(on); }))
          .disabled(launch == LoginItemStatus::unavailable)
          .accessibilityIdentifier("generalLaunchAtLogin")};
  if (launch == LoginItemStatus::requiresApproval)
    launchRows.push_back(
        HStack(VAlign::center, 8,
               {Text(L10n::t(Key::generalLaunchNeedsApproval)).font(TextStyle::callout).foreground(Color::orange),
                Button(L10n::t(Key::generalOpenLoginItems), [model] {
                  model->openLoginItemsSettings();
                }).buttonStyle(SecondaryButtonStyle{})}));
  return VStack(HAlign::center, 0,
                {VStack(HAlign::leading, 6, std::move(launchRows)).padding(14), Divider(),
                 switchRow(L10n::t(Key::generalShowLabel),
                           Binding<bool>([model] { return model->showSourceLabel(); },
                                         [model](bool on) { model->setShowSourceLabel(on); }))
                     .accessibilityIdentifier("generalShowLabel")
                     .padding(14),
                 Divider(),
                 VStack(HAlign::leading, 4,
                        {component<UpdateAutoRow>(model->updates()), Text(L10n::t(Key::updAutoHint))
                                                                         .font(TextStyle::caption)
                                                                         .foreground(Color::secondaryLabel)
                                                                         .fixedSize(false, true)})
                     .padding(14)})
      .modifier(Card{0});
}

}  // namespace pommelbox
