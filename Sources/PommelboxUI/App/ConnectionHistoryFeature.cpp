#include "PommelboxUI/App/ConnectionHistoryFeature.h"

#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxCore/Notes/PrivateJSONFile.h"
#include "PommelboxUI/Devices/ConnectionSources.h"

namespace pommelbox {

ConnectionHistoryFeature::ConnectionHistoryFeature(const Context& context)
    : recorder_(std::make_shared<ConnectionHistoryRecorder>(
          PrivateJSONFile(PrivateJSONFile::defaultURL(ConnectionHistoryRecorder::fileName)), context.now)) {
  sources_.push_back(std::make_unique<USBConnectionSource>(*context.ioRegistry, *context.mainQueue));
  sources_.push_back(std::make_unique<BluetoothInputConnectionSource>(*context.hid, *context.mainRunLoop));
  sources_.push_back(std::make_unique<BluetoothAudioConnectionSource>(context.audio, *context.mainQueue));
  for (const auto& source : sources_) {
    source->start([weak = std::weak_ptr<ConnectionHistoryRecorder>(recorder_)](const ConnectionSignal& signal) {
      if (auto recorder = weak.lock()) (void)recorder->handle(signal);
    });
  }
}

ConnectionHistoryFeature::~ConnectionHistoryFeature() = default;

void ConnectionHistoryFeature::flush() {
  // A failure is logged by the recorder; the process ends all the same.
  (void)recorder_->flush();
}

}  // namespace pommelbox
