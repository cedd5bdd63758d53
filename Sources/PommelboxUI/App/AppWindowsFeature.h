#pragma once
// The app's windows and its item in the menu bar: the settings and
// onboarding windows, the status item whose rows open them or quit, and the
// What's New window with its controller. Built once the model is (the
// windows show it); its start is the launch's last step, after everything
// else has started: Input Monitoring asked when due, which window opens,
// then What's New. It brings the General and About panes, whose "run
// setup again" and What's New buttons reach its windows.

#include <functional>
#include <memory>
#include <string>

#include "PommelboxUI/App/AppFeature.h"

namespace platform {
class DefaultsDomain;
class DispatchQueue;
class EventSystem;
class NotificationCenter;
class OpenPanel;
class RunLoop;
class StatusBar;
class WindowServer;
class Workspace;
}  // namespace platform

namespace pommelbox {

class FeatureServices;
class OnboardingWindowController;
class SettingsWindowController;
class StatusItemController;
class WhatsNewController;
class WhatsNewWindowController;

class AppWindowsFeature final : public AppFeature {
 public:
  // The What's New window opens this long after the launch.
  static constexpr double whatsNewDelay = 1.0;

  struct Context {
    std::shared_ptr<AppModel> model;
    std::string appVersion;
    std::shared_ptr<platform::WindowServer> windows;
    std::shared_ptr<platform::StatusBar> statusBar;
    // The feedback page and the About pane's links.
    std::shared_ptr<platform::Workspace> workspace;
    // Where the last-seen version of What's New is kept.
    std::shared_ptr<platform::DefaultsDomain> defaults;
    // Where the windows' will-close notifications are posted.
    platform::NotificationCenter* notifications = nullptr;
    platform::RunLoop* mainRunLoop = nullptr;
    platform::DispatchQueue* mainQueue = nullptr;
    // The status menu's quit row.
    std::function<void()> quit;
    // What the settings panes choose folders and apps with.
    std::shared_ptr<platform::OpenPanel> openPanel;
    // Where Input Monitoring is asked for.
    std::shared_ptr<platform::EventSystem> events;
    // The settings panes every other module registered, and what they fill
    // in of the panes and the onboarding window this one brings.
    PaneTable panes;
    PaneParts parts;
  };

  // The settings and onboarding window controllers (no window yet), then
  // the status item.
  explicit AppWindowsFeature(Context context);
  // Over `model` and the app's services: the settings window lists the
  // panes of every module built before this one, filled in by all of them
  // (FeatureServices.h).
  static std::shared_ptr<AppWindowsFeature> create(const FeatureServices& services, std::shared_ptr<AppModel> model);
  ~AppWindowsFeature() override;

  std::string_view name() const override { return "windows"; }
  Steps steps() const override { return {.start = StartStep::windows}; }
  // The General and About panes; the settings window lists them with the
  // context's.
  PaneTable panes(const PaneParts& parts) const override;
  // Input Monitoring, asked once per launch and only of someone who
  // finished the onboarding (a first run asks from the onboarding window);
  // then which window opens, and What's New.
  void start() override;
  // The settings window, at the pane it shows.
  void reopen();

  const std::shared_ptr<SettingsWindowController>& settingsWindow() const { return settingsWindow_; }
  const std::shared_ptr<OnboardingWindowController>& onboardingWindow() const { return onboardingWindow_; }
  const std::shared_ptr<StatusItemController>& statusItem() const { return statusItem_; }
  const std::shared_ptr<WhatsNewWindowController>& whatsNewWindow() const { return whatsNewWindow_; }
  const std::shared_ptr<WhatsNewController>& whatsNew() const { return whatsNew_; }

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
  // The General and About panes over `model`, filled in by `parts`.
  static PaneTable panes(std::shared_ptr<AppModel> model, const PaneParts& parts, PaneActions actions);

 private:
  // A preview's, filled in by create().
  AppWindowsFeature();
  // A rule file that cannot be used opens the settings at the rules;
  // otherwise an unfinished onboarding opens the onboarding.
  void openAtLaunch();
  // The notes of the versions since the last one seen, a moment after the
  // launch; recorded as seen unless the rule file could not be used.
  void showWhatsNewAtLaunch();

  Context context_;
  std::shared_ptr<SettingsWindowController> settingsWindow_;
  std::shared_ptr<OnboardingWindowController> onboardingWindow_;
  std::shared_ptr<StatusItemController> statusItem_;
  std::shared_ptr<WhatsNewController> whatsNew_;
  std::shared_ptr<WhatsNewWindowController> whatsNewWindow_;
};

}  // namespace pommelbox
