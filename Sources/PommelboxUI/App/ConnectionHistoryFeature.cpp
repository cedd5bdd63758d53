/*
 * Records device connections from three sources into a private JSON file, each stamped with the
 * given now clock. start starts the recorder, and flush writes the history when the app quits.
 */
#include "PommelboxUI/App/ConnectionHistoryFeature.h"

#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxCore/Notes/PrivateJSONFile.h"
#include "PommelboxUI/Devices/ConnectionSources.h"

namespace pommelbox {

// The sources are, in order, USB and Bluetooth audio on the main queue, and Bluetooth input on the
// main run loop.
ConnectionHistoryFeature::ConnectionHistoryFeature(const Context& context)
    : recorder_(std::make_shared<ConnectionHistoryRecorder>(
          ConnectionHistoryRecorder::Sources{
              std::make_shared<USBConnectionSource>(*context.ioRegistry, *context.mainQueue),
              std::make_shared<BluetoothInputConnectionSource>(*context.hid, *context.mainRunLoop),
              std::make_shared<BluetoothAudioConnectionSource>(context.audio, *context.mainQueue),
          },
          PrivateJSONFile(PrivateJSONFile::defaultURL(ConnectionHistoryRecorder::fileName)), context.now)) {}

ConnectionHistoryFeature::~ConnectionHistoryFeature() = default;

void ConnectionHistoryFeature::start() { recorder_->start(); }

void ConnectionHistoryFeature::flush() {
  // A failure is logged by the recorder; the process ends all the same.
  (void)recorder_->flush();
}

}  // namespace pommelbox
