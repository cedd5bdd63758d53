#pragma once
// Input-source switching as the app runs it: the listen-only and active
// taps, the input-source service, the secure-input state and the guest-key
// sender under one EngineCoordinator, which records into the diagnostics
// recorder made here; the catalogue of input sources that typo correction
// and the input method share; the input-source directory; and the switching
// model over them all, which owns the rules. It fills in the status menu's
// engine switch, status line, current input and rule lines, and the menu
// bar's source label and pair; it brings the Switching pane.
//
// At its start it watches the system for the model (sleep and wake, the
// sets of sources, the application in front, the selected source); then
// the model loads the rules and starts an enabled engine. The permission
// retry starts one that a missing permission held back, and the quit stops
// it, last of all.

#include <memory>
#include <optional>
#include <string>

#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class DiagnosticsRecorder;
class EngineCoordinator;
class FeatureServices;
class FrontmostAppObserver;
class InputSourceCatalog;
class LiveInputSourceDirectory;
class SwitchingModel;
class SystemEventObserver;

class SwitchingFeature final : public AppFeature {
 public:
  // The longest modifier tap, in seconds.
  static constexpr double tapMaximum = 0.5;

  // Built over the app's services (FeatureServices.h), the rule file
  // named by the launch or in their Application Support folder; its share
  // of the status menu added there.
  static std::shared_ptr<SwitchingFeature> create(const FeatureServices& services);
  ~SwitchingFeature() override;

  std::string_view name() const override { return "switching"; }
  Steps steps() const override {
    return {.start = StartStep::switching, .retry = RetryStep::switching, .stop = QuitStep::engine};
  }
  PaneTable panes(const PaneParts& parts) const override { return {pane(switching_, privacyPanes_, parts)}; }
  void start() override;
  void retryIfPermitted() override;
  void stop() override;

  const std::shared_ptr<EngineCoordinator>& engine() const { return engine_; }
  const std::shared_ptr<InputSourceCatalog>& catalog() const { return catalog_; }
  const std::shared_ptr<LiveInputSourceDirectory>& directory() const { return directory_; }
  const std::shared_ptr<DiagnosticsRecorder>& recorder() const { return recorder_; }
  const std::shared_ptr<SwitchingModel>& switching() const { return switching_; }

  // The rule file: `configOverride` verbatim when it is set and not empty,
  // else the rule store's default location in `applicationSupport`.
  static std::string configPath(const std::optional<std::string>& configOverride,
                                const std::string& applicationSupport);
  // The Switching pane over `switching`, with the sections of `parts`; the
  // settings window follows the model and cancels a trigger capture as it
  // closes.
  static PaneRegistration pane(std::shared_ptr<SwitchingModel> switching, PrivacyPanes privacy, const PaneParts& parts);

 private:
  // Builds the engine and the model, unstarted.
  explicit SwitchingFeature(const FeatureServices& services);

  std::shared_ptr<InputSourceCatalog> catalog_;
  std::shared_ptr<DiagnosticsRecorder> recorder_;
  std::shared_ptr<EngineCoordinator> engine_;
  std::shared_ptr<LiveInputSourceDirectory> directory_;
  std::shared_ptr<SystemEventObserver> systemObserver_;
  std::shared_ptr<FrontmostAppObserver> frontmostObserver_;
  std::shared_ptr<SwitchingModel> switching_;
  PrivacyPanes privacyPanes_;
};

}  // namespace pommelbox
