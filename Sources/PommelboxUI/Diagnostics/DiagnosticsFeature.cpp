/*
 * Wires the diagnostics model into the app. The constructor gathers the model's dependencies from
 * the platform services and the already built switching feature. pane turns a model into the
 * settings window's registration. The pane view and the observed list keep the model alive, while
 * the window's shown and closing callbacks only look it up.
 */
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"

#include <utility>

#include "Platform/Foundation/Paths.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxUI/Diagnostics/DiagnosticsEnvironment.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Diagnostics/DiagnosticsPane.h"
#include "PommelboxUI/Diagnostics/LiveReportDelivery.h"
#include "PommelboxUI/Diagnostics/LiveRunningApps.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"

namespace pommelbox {

// feature<SwitchingFeature>() must find the switching feature already built, since its switching
// model and recorder are passed on here.
DiagnosticsFeature::DiagnosticsFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  const SwitchingFeature& switchingFeature = services.feature<SwitchingFeature>();
  // Both constructors check their inputs. DiagnosticsModel::create throws std::invalid_argument
  // when a shared dependency is null or the environment lacks a clock. LiveReportDelivery throws
  // when the Downloads path derived from the home folder is empty.
  model_ = DiagnosticsModel::create({
      .switching = switchingFeature.switching(),
      .recorder = switchingFeature.recorder(),
      .runningApps = std::make_shared<LiveRunningApps>(os.workspace()),
      .reportDelivery = std::make_shared<LiveReportDelivery>(
          LiveReportDelivery::Dependencies{os.savePanel(), os.pasteboard(), os.workspace(), os.windowServer(),
                                           platform::paths::downloads(os.homeFolder())}),
      .permissions = services.permissions(),
      .environment = DiagnosticsEnvironment::live(),
      .appVersion = services.launch().appVersion,
  });
}

DiagnosticsFeature::~DiagnosticsFeature() = default;

std::shared_ptr<DiagnosticsFeature> DiagnosticsFeature::create(const FeatureServices& services) {
  return std::shared_ptr<DiagnosticsFeature>(new DiagnosticsFeature(services));
}

PaneRegistration DiagnosticsFeature::pane(std::shared_ptr<DiagnosticsModel> model) {
  // The weak copy lets shown and closing do nothing once the model is gone; make and observed
  // capture the strong pointer instead.
  const std::weak_ptr<DiagnosticsModel> weak = model;
  return {.pane = SettingsPane::diagnostics,
          .make = [model](const SettingsServices&) { return platform::views::component<DiagnosticsPane>(model); },
          .observed = {model},
          .shown =
              [weak] {
                // setDiagnosticsVisible(true) returns early when recording already runs, so
                // showing the pane again does not reset the recording.
                if (const auto m = weak.lock()) m->setDiagnosticsVisible(true);
              },
          // Recording runs only while the diagnostics are on screen; the
          // entries stay for a report made later.
          .closing =
              [weak] {
                const auto m = weak.lock();
                // Checking isRecording first skips the stop when recording has already ended, for
                // example through the pane's own disappear handler.
                if (m && m->recorder()->isRecording()) m->recorder()->stopRecording();
              }};
}

}  // namespace pommelbox
