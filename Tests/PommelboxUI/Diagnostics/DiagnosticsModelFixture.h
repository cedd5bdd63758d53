#pragma once
// The diagnostics model beside the switching model of SwitchingModelFixture.h,
// over a recorder of the test's own (record() writes into it at a time the
// test gives), running applications the test lists, a report delivery that
// keeps what it is handed, and the test's clocks.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PommelboxCore/Diagnostics/RunningAppsProviding.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Diagnostics/ReportDelivering.h"
#include "PommelboxUI/Switching/SwitchingModelFixture.h"

namespace pommelbox::models_test {

class FixedRunningApps final : public RunningAppsProviding {
 public:
  std::vector<std::string> runningBundleIDs() const override { return ids; }
  std::vector<std::string> ids;
};

class RecordingDelivery final : public ReportDelivering {
 public:
  SaveFileResult saveFile(const std::string& suggestedName, const std::string& contents) override {
    savedNames.push_back(suggestedName);
    savedContents.push_back(contents);
    return nextSave;
  }
  void copyToClipboard(const std::string& text) override { copied.push_back(text); }
  void openMail(const std::string& url) override { mails.push_back(url); }

  SaveFileResult nextSave{SaveFileResult::Cancelled{}};
  std::vector<std::string> savedNames;
  std::vector<std::string> savedContents;
  std::vector<std::string> copied;
  std::vector<std::string> mails;
};

class DiagnosticsModelTest : public SwitchingModelTest {
 protected:
  DiagnosticsModel::Dependencies diagnosticsDependencies() {
    return {.switching = switching,
            .recorder = recorder,
            .runningApps = runningApps,
            .reportDelivery = delivery,
            .permissions = settings,
            .environment = {[this] { return uptime; }, [this] { return date; }, "Asia/Seoul", "14.4.1", "arm64"},
            .appVersion = "1.4.0"};
  }

  // The switching model started (SwitchingModelTest::started()), and the
  // diagnostics model over it.
  DiagnosticsModel& started() {
    SwitchingModelTest::started();
    diagnostics = DiagnosticsModel::create(diagnosticsDependencies());
    return *diagnostics;
  }
  void record(DiagnosticKind kind, double time) { recorder->record(std::move(kind), time); }

  std::shared_ptr<DiagnosticsRecorder> recorder = std::make_shared<DiagnosticsRecorder>();
  std::shared_ptr<FixedRunningApps> runningApps = std::make_shared<FixedRunningApps>();
  std::shared_ptr<RecordingDelivery> delivery = std::make_shared<RecordingDelivery>();
  double uptime = 100;
  double date = 1709615229;  // 2024-03-05T05:07:09Z, 14:07:09 in Seoul
  std::shared_ptr<DiagnosticsModel> diagnostics;
};

}  // namespace pommelbox::models_test
