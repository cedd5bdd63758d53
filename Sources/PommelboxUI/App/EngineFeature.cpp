#include "PommelboxUI/App/EngineFeature.h"

#include <functional>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/ActiveTap.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/InputSourceCatalog.h"
#include "PommelboxCore/InputSourceSwitcher.h"
#include "PommelboxCore/ListenTap.h"
#include "PommelboxCore/LiveGuestKeySender.h"
#include "PommelboxCore/LiveInputSourceService.h"
#include "PommelboxCore/SecureInput.h"
#include "PommelboxUI/Settings/SettingsView.h"

namespace pommelbox {

EngineFeature::EngineFeature(const Context& context)
    : catalog_(std::make_shared<InputSourceCatalog>(context.inputSources)) {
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

void EngineFeature::contribute(AppModel::Dependencies& model) { model.engine = engine_; }

void EngineFeature::start() {
  if (model_) model_->start();
}

void EngineFeature::retryIfPermitted() {
  if (model_) model_->retryPermissionIfNeeded();
}

void EngineFeature::stop() { engine_->stop(); }

PaneTable EngineFeature::panes() const { return SettingsView::modelPanes(model_); }

}  // namespace pommelbox
