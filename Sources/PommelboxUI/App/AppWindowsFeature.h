#pragma once
// The app's windows and its item in the menu bar: the shell's preferences,
// the settings and onboarding windows, the status item over the status
// menu's model, and the What's New window with its controller. Its share of
// the status menu is launch at login, the permission pages, the source
// label's switch and the rows that open the windows, the feedback page or
// quit. Made by addFeatures once every other module is built, and the last
// module of the list (FeatureList.h): the settings window lists every
// module's panes, and its panes and windows take every module's parts. Its
// start is the launch's last step, after everything else has started: the
// login item read, Input Monitoring asked when due, which window opens,
// then What's New. It brings the General and About panes, whose "run setup
// again" and What's New buttons reach its windows.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace platform {
class EventSystem;
class Workspace;
}  // namespace platform

namespace pommelbox {

class FeatureServices;
class OnboardingWindowController;
class SettingsWindowController;
class ShellPreferences;
class StatusItemController;
class StatusMenuModel;
class SwitchingModel;
class WhatsNewController;
class WhatsNewWindowController;

class AppWindowsFeature final : public AppFeature {
 public:
  // Its panes.
  static constexpr SettingsPane generalPane{.id = "general",
                                            .title = L10n::Key::tabGeneral,
                                            .symbol = "gearshape",
                                            .group = SettingsGroup::basic,
                                            .rank = 10};
  static constexpr SettingsPane aboutPane{.id = "about",
                                          .title = L10n::Key::tabAbout,
                                          .symbol = "info.circle",
                                          .group = SettingsGroup::support,
                                          .rank = 20};

  // The What's New window opens this long after the launch.
  static constexpr double whatsNewDelay = 1.0;

  // Over the app's services: the settings window lists the panes of every
  // module built before this one, with the parts they fill for each other
  // (FeatureServices.h); a part that no pane or window takes, or a pane
  // registered twice, throws std::logic_error naming it.
  static std::shared_ptr<AppWindowsFeature> create(const FeatureServices& services);
  ~AppWindowsFeature() override;

  std::string_view name() const override { return "appWindows"; }
  Steps steps() const override { return {.start = StartStep::appWindows}; }
  // The General and About panes, with the update check's rows of `parts`;
  // the settings window lists them with the other modules'.
  PaneTable panes(const PaneParts& parts) const override;
  // The login item's status; Input Monitoring, asked once per launch and
  // only of someone who finished the onboarding (a first run asks from the
  // onboarding window); then which window opens, and What's New.
  void start() override;
  // The settings window, at the pane it shows.
  void reopen();

  const std::shared_ptr<ShellPreferences>& shell() const { return shell_; }
  // What the status item shows and carries out.
  const std::shared_ptr<StatusMenuModel>& statusMenu() const { return statusMenu_; }
  const std::shared_ptr<SettingsWindowController>& settingsWindow() const { return settingsWindow_; }
  const std::shared_ptr<OnboardingWindowController>& onboardingWindow() const { return onboardingWindow_; }
  const std::shared_ptr<StatusItemController>& statusItem() const { return statusItem_; }
  const std::shared_ptr<WhatsNewWindowController>& whatsNewWindow() const { return whatsNewWindow_; }

  // What the General and About panes ask of the windows.
  struct PaneActions {
    // Resets the onboarding flag, then opens the onboarding window.
    std::function<void()> runOnboardingAgain;
    // Whether What's New has notes for this version (asked at every
    // rebuild), and what shows them.
    std::function<bool()> whatsNewAvailable;
    std::function<void()> showWhatsNew;
  };
  // This module's, over its windows.
  PaneActions paneActions() const;
  // The General and About panes over `switching` and `shell`, with what
  // they take of `parts`; About shows `version`. General follows both.
  static PaneTable panes(std::shared_ptr<SwitchingModel> switching, std::shared_ptr<ShellPreferences> shell,
                         std::string version, const PaneParts& parts, PaneActions actions);

 private:
  // The shell's preferences, the settings and onboarding window controllers
  // (no window yet), its share of the status menu, then the status item.
  explicit AppWindowsFeature(const FeatureServices& services);

  // A rule file that cannot be used opens the settings at the rules;
  // otherwise an unfinished onboarding opens the onboarding.
  void openAtLaunch();
  // The notes of the versions since the last one seen, a moment after the
  // launch; recorded as seen unless the rule file could not be used.
  void showWhatsNewAtLaunch();

  // The switching module's: the status line, the rule file's problem and the
  // first rule, which the launch and the onboarding read.
  std::shared_ptr<SwitchingModel> switching_;
  // Where its share of the menu goes, and what the status item shows.
  std::shared_ptr<StatusMenuModel> statusMenu_;
  std::string appVersion_;
  // The feedback page.
  std::shared_ptr<platform::Workspace> workspace_;
  // Where Input Monitoring is asked for.
  std::shared_ptr<platform::EventSystem> events_;
  platform::WeakDispatchQueue mainQueue_;
  // The status menu's quit row.
  std::function<void()> quit_;
  std::shared_ptr<ShellPreferences> shell_;
  platform::Subscription loadedRules_;
  std::shared_ptr<SettingsWindowController> settingsWindow_;
  std::shared_ptr<OnboardingWindowController> onboardingWindow_;
  std::shared_ptr<StatusItemController> statusItem_;
  std::shared_ptr<WhatsNewController> whatsNew_;
  std::shared_ptr<WhatsNewWindowController> whatsNewWindow_;
};

}  // namespace pommelbox
