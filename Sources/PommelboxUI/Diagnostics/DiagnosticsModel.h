#pragma once
// What the diagnostics pane shows and does: recording while the pane is on
// screen, the trigger-key probe, the conflicts found in what was recorded,
// the known input tools found running, and the report with its delivery.
// The engine records into the recorder (the switching module makes it and
// hands it the engine); this model reads it, and reads the rules and the
// engine's state from the switching model, whose change announcements it
// relays as its own, synchronously, so that whoever observes this model
// alone redraws when what it derives from them changes. The diagnostics
// module owns it (DiagnosticsFeature).
//
// Main thread only; nothing is locked. Callbacks the model installs on
// other objects hold it weakly.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/Diagnostics/ConflictAnalyzer.h"
#include "PommelboxCore/Diagnostics/KnownApps.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxUI/Diagnostics/DiagnosticsEnvironment.h"

namespace pommelbox {

class DiagnosticsFeed;
class DiagnosticsRecorder;
class ReportDelivering;
class RunningAppsProviding;
class SwitchingModel;
class SystemSettingsOpening;

class DiagnosticsModel final : public platform::ObservableObject,
                               public std::enable_shared_from_this<DiagnosticsModel> {
 public:
  struct Dependencies {
    // The rules the probe and the report read, and the engine's state.
    std::shared_ptr<SwitchingModel> switching;
    std::shared_ptr<DiagnosticsRecorder> recorder;
    std::shared_ptr<RunningAppsProviding> runningApps;
    std::shared_ptr<ReportDelivering> reportDelivery;
    // Whether the two permissions are granted, for the report.
    std::shared_ptr<SystemSettingsOpening> permissions;
    DiagnosticsEnvironment environment;  // uptime and date required
    std::string appVersion;
  };

  // Takes the recorder's change callback for the feed and relays the
  // switching model; no other input or output. Throws std::invalid_argument
  // when a dependency is missing or the environment lacks its clocks.
  static std::shared_ptr<DiagnosticsModel> create(Dependencies dependencies);
  DiagnosticsModel(platform::Passkey<DiagnosticsModel>, Dependencies dependencies);
  ~DiagnosticsModel() override;

  const std::shared_ptr<DiagnosticsRecorder>& recorder() const { return recorder_; }
  // Raised at each change of the recorder and each start of the probe.
  const std::shared_ptr<DiagnosticsFeed>& feed() const { return feed_; }
  const std::string& appVersion() const { return appVersion_; }

  // Known input tools found running when recording last started.
  const std::vector<KnownApp>& detectedApps() const { return detectedApps_.get(); }
  // Where the last report was saved; none until a save succeeds, and again
  // after a save that failed.
  const std::optional<std::string>& lastSavedReport() const { return lastSavedReport_.get(); }
  // The report went to the pasteboard since recording last started.
  bool reportCopied() const { return reportCopied_.get(); }

  // Showing the diagnostics starts a fresh recording; hiding freezes it.
  void setDiagnosticsVisible(bool visible);
  // The key of the first enabled modifier-tap rule.
  std::optional<ModifierKey> probeTrigger() const;
  // From now on, presses count for the probe.
  void startProbe();
  std::optional<ProbeResult> probeResult() const;
  std::vector<ConflictWarning> diagnosticWarnings() const;
  // The whole report, as it would be saved now.
  std::string buildReport() const;
  // Through the save panel, proposing "Pommelbox-report-<date>.txt".
  void saveReport();
  void copyReport();
  // Copies the report and opens a mail to the maker that asks to paste it.
  void composeReportMail();

 private:
  platform::Published<std::vector<KnownApp>> detectedApps_{this};
  platform::Published<std::optional<std::string>> lastSavedReport_{this};
  platform::Published<bool> reportCopied_{this, false};

  std::shared_ptr<SwitchingModel> switching_;
  std::shared_ptr<DiagnosticsRecorder> recorder_;
  std::shared_ptr<DiagnosticsFeed> feed_;
  std::shared_ptr<RunningAppsProviding> runningApps_;
  std::shared_ptr<ReportDelivering> reportDelivery_;
  std::shared_ptr<SystemSettingsOpening> permissions_;
  DiagnosticsEnvironment environment_;
  std::string appVersion_;
  std::optional<double> probeStart_;  // uptime at which the probe started
  platform::Subscription switchingChanges_;
};

}  // namespace pommelbox
