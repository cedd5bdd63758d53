/*
 * Test rig for the audio controllers: simulated AudioHardware wrapped by the live
 * CoreAudioDeviceService, which is handed a dispatch queue backed by a run loop the test pumps
 * with settle. NoticeRecorder keeps every notice it is asked to show instead of displaying it. The
 * defaults live in an ephemeral domain. Devices are added through the hardware's control; outputs
 * fill only the output-side list and inputs only the input-side one.
 */
#pragma once
// The simulated audio hardware under the live device service, a notice
// recorder, and the defaults, for the audio controllers and their views.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Audio/AudioHardwareControl.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"

namespace pommelbox::audio_test {

class NoticeRecorder final : public BatteryNoticePresenting {
 public:
  struct Notice {
    std::string text;
    double seconds = 0;
    bool operator==(const Notice&) const = default;
  };
  // Records each notice in call order with its duration, so tests can compare the whole sequence.
  void show(const std::string& text, double seconds) override { shown.push_back({text, seconds}); }
  std::vector<Notice> shown;
};

struct AudioMachine {
  // Runs whatever is still queued on the loop before the members are destroyed.
  ~AudioMachine() { loop.runPending(); }

  platform::AudioObjectID output(const std::string& uid, const std::string& name) {
    return control().addDevice({uid, name, {2}, {}});
  }
  platform::AudioObjectID input(const std::string& uid, const std::string& name) {
    return control().addDevice({uid, name, {}, {1}});
  }
  platform::AudioHardware::Control& control() { return controlOf(*hardware); }
  // Lets the device-list listeners run.
  void settle() { loop.runPending(); }

  L10n::Override english{L10nLanguage::en};
  platform::RunLoop loop;
  // Declared after loop because members are built in declaration order and the queue is built over
  // the loop.
  platform::DispatchQueue main{"test.main", loop};
  std::shared_ptr<platform::AudioHardware> hardware = std::make_shared<platform::AudioHardware>();
  // hardware and main are declared above, so both exist when the service is built from them.
  std::shared_ptr<CoreAudioDeviceService> service = std::make_shared<CoreAudioDeviceService>(hardware, main);
  std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral();
};

}  // namespace pommelbox::audio_test
