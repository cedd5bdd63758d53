#pragma once
// The desktop cat: its settings, the sprites of the app's resources (none:
// the drawn cat), one CatController and the CatCoordinator that ties it to
// the tool features and to the label of the selected input source, which
// it follows from the switching model. Its settings back the status menu's
// cat row. The cat starts after the input method and before the drawer; at
// quit it stops right after the update timer, saving its place.

#include <functional>
#include <memory>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"

namespace platform {
class DefaultsDomain;
class DispatchQueue;
class EventMonitors;
class EventSystem;
class NotificationCenter;
class PowerManagement;
class RunLoop;
class Screens;
class WindowServer;
class Workspace;
}  // namespace platform

namespace pommelbox {

class CatController;
class CatCoordinator;
class CatSpriteLibrary;
class FeatureServices;
class ProController;

class CatFeature final : public AppFeature {
 public:
  // Its Context filled in from the app's services (FeatureServices.h); its
  // row added to the status menu there, and the selected source's label
  // followed. The engine and the tool features must be built before it.
  static std::shared_ptr<CatFeature> create(const FeatureServices& services);
  ~CatFeature() override;

  std::string_view name() const override { return "cat"; }
  Steps steps() const override { return {.start = StartStep::cat, .stop = QuitStep::cat}; }
  PaneTable panes(const PaneParts& /*parts*/) const override { return {pane(coordinator_)}; }
  void start() override;
  void stop() override;

  const std::shared_ptr<CatController>& controller() const { return controller_; }
  const std::shared_ptr<CatCoordinator>& coordinator() const { return coordinator_; }

  // The menu's cat row: ticked while the cat is shown, and showing or
  // hiding it.
  static MenuPart menuPart(std::shared_ptr<CatCoordinator> cat);
  // The Cat pane over `cat`.
  static PaneRegistration pane(std::shared_ptr<CatCoordinator> cat);

 private:
  struct Context {
    std::shared_ptr<platform::DefaultsDomain> defaults;
    // None: the drawn cat.
    std::shared_ptr<CatSpriteLibrary> sprites;
    std::shared_ptr<ProController> pro;
    std::shared_ptr<platform::WindowServer> windows;
    std::shared_ptr<platform::Screens> screens;
    std::shared_ptr<platform::Workspace> workspace;
    platform::NotificationCenter* notifications = nullptr;
    std::shared_ptr<platform::EventSystem> events;
    std::shared_ptr<platform::EventMonitors> pointer;
    std::shared_ptr<platform::PowerManagement> power;
    platform::RunLoop* mainRunLoop = nullptr;
    platform::DispatchQueue* mainQueue = nullptr;
    platform::UptimeClock uptime;
    platform::WallClock now;
    // Shows the settings window on the tab it showed last.
    std::function<void()> openSettings;
  };

  explicit CatFeature(const Context& context);

  std::shared_ptr<CatController> controller_;
  std::shared_ptr<CatCoordinator> coordinator_;
  platform::Subscription selectedLabel_;
};

}  // namespace pommelbox
