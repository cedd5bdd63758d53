/*
 * Builds the switching engine and the input-source catalogue it shares with other modules. The
 * catalogue feeds a switcher, and the EngineCoordinator is made from the two taps, the
 * input-source service, the secure-input state, the guest-key sender, tapMaximum, the uptime clock
 * and a scheduler onto the main queue. start and the permission retry act only through the model,
 * once modelBuilt has stored it. stop goes straight to the engine.
 */
#include "PommelboxUI/App/EngineFeature.h"

#include <functional>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/ActiveTap.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/InputSourceCatalog.h"
#include "PommelboxCore/InputSourceSwitcher.h"
#include "PommelboxCore/ListenTap.h"
#include "PommelboxCore/LiveGuestKeySender.h"
#include "PommelboxCore/LiveInputSourceService.h"
#include "PommelboxCore/SecureInput.h"
#include "PommelboxUI/App/FeatureServices.h"
#include "PommelboxUI/Diagnostics/DiagnosticsPane.h"
#include "PommelboxUI/Switching/SwitchingPane.h"

namespace pommelbox {

EngineFeature::EngineFeature(const Context& context)
    : catalog_(std::make_shared<InputSourceCatalog>(context.inputSources)) {
  // The switcher shares catalog_, the same catalogue that catalog() hands to other modules.
  auto switcher = std::make_shared<InputSourceSwitcher>(catalog_, *context.mainRunLoop);
  engine_ = EngineCoordinator::create({
      std::make_shared<ListenTap>(context.events),
      std::make_shared<ActiveTap>(context.events, context.accessibility),
      std::make_shared<LiveInputSourceService>(switcher, context.defaults),
      std::make_shared<SystemSecureInput>(context.events),
      std::make_shared<LiveGuestKeySender>(context.events, context.accessibility),
      tapMaximum,
      context.uptime,
      [queue = context.mainQueue](std::function<void()> work) { queue->async(std::move(work)); },
  });
}

EngineFeature::~EngineFeature() = default;

std::shared_ptr<EngineFeature> EngineFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  return std::make_shared<EngineFeature>(Context{.events = os.eventSystem(),
                                                 .accessibility = os.accessibility(),
                                                 .inputSources = os.inputSources(),
                                                 .defaults = os.standardDefaults(),
                                                 .mainRunLoop = &os.mainRunLoop(),
                                                 .mainQueue = &os.mainQueue(),
                                                 .uptime = os.uptimeClock()});
}

void EngineFeature::contribute(AppModel::Dependencies& model) { model.engine = engine_; }

// Before modelBuilt has run, model_ is null and start does nothing.
void EngineFeature::start() {
  if (model_) model_->start();
}

// Like start, this does nothing until the model exists.
void EngineFeature::retryIfPermitted() {
  if (model_) model_->retryPermissionIfNeeded();
}

// stop does not depend on the model, so the engine is stopped even if the model was never built.
void EngineFeature::stop() { engine_->stop(); }

// model must be non-null by the time a pane is built, because both builders dereference it.
PaneTable EngineFeature::panes(std::shared_ptr<AppModel> model, const PaneParts& parts) {
  return {
      {SettingsPane::switching,
       [model, parts](const SettingsServices&) {
         // Each build of the Switching pane reads the sources and the current source ID afresh.
         // parts.fill then lets other modules add their pieces, such as the input-method card.
         SwitchingPaneContent content{.rules = model,
                                      .sources = model->sources(),
                                      .currentSourceID = model->currentSourceID(),
                                      .privacyPanes = AppModel::privacyPanes(model)};
         parts.fill(content);
         return SwitchingPane(content);
       }},
      {SettingsPane::diagnostics,
       [model](const SettingsServices&) {
         return platform::views::component<DiagnosticsPane>(model, model->diagnosticsFeed());
       }},
  };
}

}  // namespace pommelbox
