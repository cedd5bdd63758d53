#include "PommelboxUI/Devices/ConnectionHistoryFeature.h"

#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Devices/ConnectionSources.h"
#include "PommelboxUI/Devices/DevicesPane.h"
#include "PommelboxUI/Features/FeatureServices.h"

namespace pommelbox {

ConnectionHistoryFeature::ConnectionHistoryFeature(const Context& context)
    : recorder_(ConnectionHistoryRecorder::create({
          .sources =
              {
                  std::make_shared<USBConnectionSource>(*context.ioRegistry, *context.mainQueue),
                  std::make_shared<BluetoothInputConnectionSource>(*context.hid, *context.mainRunLoop),
                  std::make_shared<BluetoothAudioConnectionSource>(context.audio, *context.mainQueue),
              },
          .file = PrivateJSONFile(
              PrivateJSONFile::defaultURL(ConnectionHistoryRecorder::fileName, context.applicationSupport)),
          .clock = context.now,
      })) {}

ConnectionHistoryFeature::ConnectionHistoryFeature() = default;

ConnectionHistoryFeature::~ConnectionHistoryFeature() = default;

std::shared_ptr<ConnectionHistoryFeature> ConnectionHistoryFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // Files under the home folder: the connection history.
  if (services.launch().preview) {
    auto preview = std::shared_ptr<ConnectionHistoryFeature>(new ConnectionHistoryFeature());
    preview->recorder_ = ConnectionHistoryRecorder::ephemeral();
    return preview;
  }
  return std::shared_ptr<ConnectionHistoryFeature>(
      new ConnectionHistoryFeature(Context{.ioRegistry = &os.ioRegistry(),
                                           .hid = &os.hid(),
                                           .audio = os.audio(),
                                           .mainRunLoop = &os.mainRunLoop(),
                                           .mainQueue = &os.mainQueue(),
                                           .now = os.wallClock(),
                                           .applicationSupport = os.applicationSupportFolder()}));
}

void ConnectionHistoryFeature::start() { recorder_->start(); }

void ConnectionHistoryFeature::flush() {
  // A failure is logged by the recorder; the process ends all the same.
  (void)recorder_->flush();
}

void ConnectionHistoryFeature::addPaneParts(PaneParts& parts, std::shared_ptr<ConnectionHistoryRecorder> recorder) {
  parts.add<DevicesPaneContent>([recorder = std::move(recorder)](DevicesPaneContent& c) { c.history = recorder; });
}

}  // namespace pommelbox
