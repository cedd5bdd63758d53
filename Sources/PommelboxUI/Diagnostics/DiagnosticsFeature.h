#pragma once
// The diagnostics: the diagnostics model over the recorder the engine's
// module made, the running applications and the report's delivery through
// the save panel, the pasteboard and mail. It brings the Diagnostics pane,
// and has the settings window start recording when shown at that pane and
// stop it when closed. It takes part in no phase: recording runs while the
// pane is on screen.

#include <memory>
#include <string>

#include "PommelboxUI/Diagnostics/DiagnosticsEnvironment.h"
#include "PommelboxUI/Features/AppFeature.h"

namespace platform {
class Pasteboard;
class SavePanel;
class WindowServer;
class Workspace;
}  // namespace platform

namespace pommelbox {

class DiagnosticsModel;
class DiagnosticsRecorder;
class FeatureServices;
class SwitchingModel;
class SystemSettingsOpening;

class DiagnosticsFeature final : public AppFeature {
 public:
  // Its Context filled in from the app's services (FeatureServices.h); the
  // engine must be built before it.
  static std::shared_ptr<DiagnosticsFeature> create(const FeatureServices& services);
  ~DiagnosticsFeature() override;

  std::string_view name() const override { return "diagnostics"; }
  void addPaneParts(PaneParts& parts) const override { addPaneParts(parts, model_); }
  PaneTable panes(const PaneParts& /*parts*/) const override { return {pane(model_)}; }

  const std::shared_ptr<DiagnosticsModel>& model() const { return model_; }

  // The Diagnostics pane over `model`.
  static PaneRegistration pane(std::shared_ptr<DiagnosticsModel> model);
  // What the settings window asks of `model`: to follow it, to start
  // recording when shown at the pane, and to stop recording as it closes.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<DiagnosticsModel> model);

 private:
  struct Context {
    // The engine module's: the rules and the engine's state, and what the
    // engine records into.
    std::shared_ptr<SwitchingModel> switching;
    std::shared_ptr<DiagnosticsRecorder> recorder;
    // The running applications, the mail and the file browser.
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::SavePanel> savePanel;
    std::shared_ptr<platform::Pasteboard> pasteboard;
    // Brought forward for the save panel.
    std::shared_ptr<platform::WindowServer> windows;
    // Whether the two permissions are granted, for the report.
    std::shared_ptr<SystemSettingsOpening> permissions;
    DiagnosticsEnvironment environment;
    std::string appVersion;
  };

  explicit DiagnosticsFeature(const Context& context);

  // A preview's, filled in by create().
  DiagnosticsFeature();
  std::shared_ptr<DiagnosticsModel> model_;
};

}  // namespace pommelbox
