#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"

#include <stdexcept>
#include <utility>

#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Diagnostics/DiagnosticsPane.h"
#include "PommelboxUI/Diagnostics/LiveReportDelivery.h"
#include "PommelboxUI/Diagnostics/LiveRunningApps.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Switching/EngineFeature.h"

namespace pommelbox {

DiagnosticsFeature::DiagnosticsFeature(const Context& context)
    : model_(DiagnosticsModel::create({
          .switching = context.switching,
          .recorder = context.recorder,
          .runningApps = std::make_shared<LiveRunningApps>(context.workspace),
          .reportDelivery = std::make_shared<LiveReportDelivery>(LiveReportDelivery::Dependencies{
              context.savePanel, context.pasteboard, context.workspace, context.windows}),
          .permissions = context.permissions,
          .environment = context.environment,
          .appVersion = context.appVersion,
      })) {}

DiagnosticsFeature::DiagnosticsFeature() = default;

DiagnosticsFeature::~DiagnosticsFeature() = default;

std::shared_ptr<DiagnosticsFeature> DiagnosticsFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // The render tool's model: its running apps and recording are the sample's.
  if (services.launch().preview) {
    auto preview = std::shared_ptr<DiagnosticsFeature>(new DiagnosticsFeature());
    preview->model_ = services.previewModels().diagnostics;
    if (!preview->model_) throw std::logic_error("a preview's diagnostics module needs the render tool's model");
    return preview;
  }
  const EngineFeature& engine = services.feature<EngineFeature>();
  return std::shared_ptr<DiagnosticsFeature>(
      new DiagnosticsFeature(Context{.switching = engine.switching(),
                                     .recorder = engine.recorder(),
                                     .workspace = os.workspace(),
                                     .savePanel = os.savePanel(),
                                     .pasteboard = os.pasteboard(),
                                     .windows = os.windowServer(),
                                     .permissions = services.permissions(),
                                     .environment = DiagnosticsEnvironment::live(),
                                     .appVersion = services.launch().appVersion}));
}

PaneRegistration DiagnosticsFeature::pane(std::shared_ptr<DiagnosticsModel> model) {
  return {SettingsPane::diagnostics, [model = std::move(model)](const SettingsServices&) {
            return platform::views::component<DiagnosticsPane>(model);
          }};
}

void DiagnosticsFeature::addPaneParts(PaneParts& parts, std::shared_ptr<DiagnosticsModel> model) {
  parts.add<SettingsWindowController::Dependencies>([model](SettingsWindowController::Dependencies& window) {
    const std::weak_ptr<DiagnosticsModel> weak = model;
    window.observed.push_back(model);
    window.onShow.push_back([weak](SettingsPane pane) {
      const auto m = weak.lock();
      if (m && pane == SettingsPane::diagnostics) m->setDiagnosticsVisible(true);
    });
    // Recording runs only while the diagnostics are on screen; the entries
    // stay for a report made later.
    window.onClose.push_back([weak] {
      const auto m = weak.lock();
      if (m && m->recorder()->isRecording()) m->recorder()->stopRecording();
    });
  });
}

}  // namespace pommelbox
