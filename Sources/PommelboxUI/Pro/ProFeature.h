#pragma once
// The tool features' module: ProController over its system services (keep-awake's
// power assertions, the window mover, a hot-key registrar of its own under
// "PBOX", the focus overlay and the scroll tap), the folder access of its
// Finder requests (sandboxed when the app runs in the sandbox), the file of
// switched-off Finder menu items and the power-source watch.
//
// It fills in the status menu's tools section and the menu bar's
// indicators and carries out their rows; its panes drive the controller;
// the app hands it the Finder extension's requests. At the start the Finder menu
// file is written, and again at each change of the switches; then the
// controller is activated (its hot keys, the scroll tap and a wished-for
// dimming) and the power source is watched, so that the menu-bar
// pill reads the tool features again; the retry restarts a scroll tap that
// waited for Accessibility; at quit the controller's teardowns run.

#include <memory>
#include <string>

#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace platform {
class EventMonitors;
}  // namespace platform

namespace pommelbox {

class FeatureServices;
class FinderRequestHandling;
class FocusOverlayController;
class PowerSourceWatcher;
class ProController;
class SystemSettingsOpening;

class ProFeature final : public AppFeature {
 public:
  // Its panes.
  static constexpr SettingsPane keyboardPane{.id = "keyboard",
                                             .title = L10n::Key::tabKeyboard,
                                             .symbol = "keyboard",
                                             .group = SettingsGroup::tools,
                                             .rank = 10};
  static constexpr SettingsPane windowsPane{.id = "windows",
                                            .title = L10n::Key::tabWindows,
                                            .symbol = "rectangle.split.2x1",
                                            .group = SettingsGroup::tools,
                                            .rank = 20};
  static constexpr SettingsPane pointerPane{.id = "pointer",
                                            .title = L10n::Key::tabPointer,
                                            .symbol = "computermouse",
                                            .group = SettingsGroup::tools,
                                            .rank = 30};
  static constexpr SettingsPane finderPane{
      .id = "finder", .title = L10n::Key::tabFinder, .symbol = "folder", .group = SettingsGroup::tools, .rank = 50};
  static constexpr SettingsPane systemPane{.id = "system",
                                           .title = L10n::Key::tabSystem,
                                           .symbol = "cup.and.saucer",
                                           .group = SettingsGroup::tools,
                                           .rank = 70};

  // Built over the app's services (FeatureServices.h); its share of the
  // status menu added there. In the sandbox (LaunchOptions::sandboxed) the
  // Finder requests write only where the user granted access.
  static std::shared_ptr<ProFeature> create(const FeatureServices& services);
  ~ProFeature() override;

  std::string_view name() const override { return "pro"; }
  Steps steps() const override {
    return {.start = StartStep::afterRules, .retry = RetryStep::anyOrder, .stop = QuitStep::proTeardowns};
  }
  PaneTable panes(const PaneParts& parts) const override;
  void start() override;
  void retryIfPermitted() override;
  void stop() override;

  const std::shared_ptr<ProController>& controller() const { return controller_; }
  // The Finder extension's requests.
  std::shared_ptr<FinderRequestHandling> finderRequests() const;
  const std::shared_ptr<FocusOverlayController>& focusOverlay() const { return focusOverlay_; }

 private:
  explicit ProFeature(const FeatureServices& services);

  std::shared_ptr<FocusOverlayController> focusOverlay_;
  std::shared_ptr<ProController> controller_;
  platform::Subscription finderMenuObserver_;
  std::unique_ptr<PowerSourceWatcher> powerWatcher_;
  std::shared_ptr<SystemSettingsOpening> permissions_;
  // What the panes' shortcut recorders use.
  std::shared_ptr<platform::EventMonitors> monitors_;
  // Written at the start and at each change of the switches.
  std::string finderMenuPath_;
};

}  // namespace pommelbox
