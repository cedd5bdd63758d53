#pragma once
// The connection history: the USB, Bluetooth input and Bluetooth audio
// connection sources feeding one ConnectionHistoryRecorder, which starts
// them at the start, right after the audio profiles. At quit a history
// whose last save failed tries once more.

#include <memory>

#include "PommelboxUI/Features/AppFeature.h"

namespace pommelbox {

class ConnectionHistoryRecorder;
class FeatureServices;

class ConnectionHistoryFeature final : public AppFeature {
 public:
  // Built over the app's services (FeatureServices.h), its history in
  // their Application Support folder.
  static std::shared_ptr<ConnectionHistoryFeature> create(const FeatureServices& services);
  ~ConnectionHistoryFeature() override;

  std::string_view name() const override { return "connectionHistory"; }
  Steps steps() const override { return {.start = StartStep::beforeRules, .flush = QuitStep::pendingSaves}; }
  void addPaneParts(PaneParts& parts) const override { addPaneParts(parts, recorder_); }
  void start() override;
  void flush() override;

  const std::shared_ptr<ConnectionHistoryRecorder>& recorder() const { return recorder_; }

  // The Devices pane's connection history, over `recorder`.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<ConnectionHistoryRecorder> recorder);

 private:
  // Builds the recorder and its sources; starts nothing.
  explicit ConnectionHistoryFeature(const FeatureServices& services);

  std::shared_ptr<ConnectionHistoryRecorder> recorder_;
};

}  // namespace pommelbox
