/*
 * Builds the connection history feature. It makes one recorder fed by a USB source on the main
 * queue, a Bluetooth input source on the main run loop and a Bluetooth audio source on the main
 * queue. The recorder keeps its history in a private JSON file in Application Support and reads
 * time from the wall clock. Start and flush forward to the recorder, and the Devices pane gets the
 * recorder through its history slot.
 */
#include "PommelboxUI/Devices/ConnectionHistoryFeature.h"

#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Devices/ConnectionSources.h"
#include "PommelboxUI/Devices/DevicesPane.h"
#include "PommelboxUI/Features/FeatureServices.h"

namespace pommelbox {

ConnectionHistoryFeature::ConnectionHistoryFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  recorder_ = ConnectionHistoryRecorder::create({
      .sources =
          {
              std::make_shared<USBConnectionSource>(os.ioRegistry(), os.mainQueue()),
              std::make_shared<BluetoothInputConnectionSource>(os.hid(), os.mainRunLoop()),
              std::make_shared<BluetoothAudioConnectionSource>(os.audio(), os.mainQueue()),
          },
      .file = PrivateJSONFile(
          PrivateJSONFile::defaultURL(ConnectionHistoryRecorder::fileName, os.applicationSupportFolder())),
      .clock = os.wallClock(),
  });
}

ConnectionHistoryFeature::~ConnectionHistoryFeature() = default;

std::shared_ptr<ConnectionHistoryFeature> ConnectionHistoryFeature::create(const FeatureServices& services) {
  // The constructor is private, so this uses plain `new`; std::make_shared cannot reach it.
  return std::shared_ptr<ConnectionHistoryFeature>(new ConnectionHistoryFeature(services));
}

void ConnectionHistoryFeature::start() { recorder_->start(); }

void ConnectionHistoryFeature::flush() {
  // A failure is logged by the recorder; the process ends all the same.
  (void)recorder_->flush();
}

void ConnectionHistoryFeature::addPaneParts(PaneParts& parts, std::shared_ptr<ConnectionHistoryRecorder> recorder) {
  // With no recorder the history slot stays unfilled.
  if (!recorder) return;
  // The slot's factory returns the same shared recorder on every call.
  parts.fill(DevicesPaneSlots::history, [recorder = std::move(recorder)] { return recorder; });
}

}  // namespace pommelbox
