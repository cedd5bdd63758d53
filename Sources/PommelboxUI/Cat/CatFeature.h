#pragma once
// The desktop cat: its settings, the sprites of the app's resources (none:
// the drawn cat), one CatController and the CatCoordinator that ties it to
// the tool features and to the label of the selected input source, which
// it follows from the switching model. Its settings back the status menu's
// cat row. The cat has no order of its own in the start and the quit; at
// quit it stops, saving its place.

#include <memory>

#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace pommelbox {

class CatController;
class CatCoordinator;
class FeatureServices;

class CatFeature final : public AppFeature {
 public:
  // The Cat pane.
  static constexpr SettingsPane catPane{
      .id = "cat", .title = L10n::Key::tabCat, .symbol = "pawprint.fill", .group = SettingsGroup::basic, .rank = 30};

  // Built over the app's services (FeatureServices.h) and the sprites of
  // the app's resources; its row added to the status menu there, and the
  // selected source's label followed. The engine and the tool features
  // must be built before it.
  static std::shared_ptr<CatFeature> create(const FeatureServices& services);
  ~CatFeature() override;

  std::string_view name() const override { return "cat"; }
  Steps steps() const override { return {.start = StartStep::anyOrder, .stop = QuitStep::anyOrder}; }
  PaneTable panes(const PaneParts& /*parts*/) const override { return {pane(coordinator_)}; }
  void start() override;
  void stop() override;

  const std::shared_ptr<CatController>& controller() const { return controller_; }
  const std::shared_ptr<CatCoordinator>& coordinator() const { return coordinator_; }

  // The Cat pane over `cat`.
  static PaneRegistration pane(std::shared_ptr<CatCoordinator> cat);

 private:
  explicit CatFeature(const FeatureServices& services);

  std::shared_ptr<CatController> controller_;
  std::shared_ptr<CatCoordinator> coordinator_;
  platform::Subscription selectedLabel_;
};

}  // namespace pommelbox
