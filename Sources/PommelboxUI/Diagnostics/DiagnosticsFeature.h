#pragma once
// The diagnostics: the diagnostics model over the recorder the engine's
// module made, the running applications and the report's delivery through
// the save panel, the pasteboard and mail. It brings the Diagnostics pane,
// and has the settings window start recording when shown at that pane and
// stop it when closed. It takes part in no phase: recording runs while the
// pane is on screen.

#include <memory>

#include "PommelboxUI/Features/AppFeature.h"

namespace pommelbox {

class DiagnosticsModel;
class FeatureServices;

class DiagnosticsFeature final : public AppFeature {
 public:
  // Built over the app's services (FeatureServices.h) and the engine's
  // switching model and recorder; the engine must be built before it.
  static std::shared_ptr<DiagnosticsFeature> create(const FeatureServices& services);
  ~DiagnosticsFeature() override;

  std::string_view name() const override { return "diagnostics"; }
  PaneTable panes(const PaneParts& /*parts*/) const override { return {pane(model_)}; }

  const std::shared_ptr<DiagnosticsModel>& model() const { return model_; }

  // The Diagnostics pane over `model`, which the settings window follows;
  // the window starts recording when shown at the pane and stops it as it
  // closes.
  static PaneRegistration pane(std::shared_ptr<DiagnosticsModel> model);

 private:
  explicit DiagnosticsFeature(const FeatureServices& services);

  std::shared_ptr<DiagnosticsModel> model_;
};

}  // namespace pommelbox
