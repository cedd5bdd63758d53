#include "PommelboxUI/App/AudioFeature.h"

#include "Platform/AppKit/GlobalHotKeys.h"
#include "PommelboxCore/Notes/PrivateJSONFile.h"
#include "PommelboxUI/Audio/AudioProfileController.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"
#include "PommelboxUI/Pro/HotKeyCenter.h"
#include "PommelboxUI/Switching/CutNoticeController.h"

namespace pommelbox {

AudioFeature::AudioFeature(const Context& context) {
  profiles_ = AudioProfileController::create({
      .service = std::make_shared<CoreAudioDeviceService>(context.audio, *context.mainQueue),
      .file = PrivateJSONFile(PrivateJSONFile::defaultURL(AudioProfileController::fileName)),
      .notice = context.notices,
  });
  hotKeys_ = std::make_shared<HotKeyCenter>(*platform::fourCharCode(hotKeySignature), context.hotKeys);
  shortcut_ = AudioShortcutController::create({
      .service = std::make_shared<CoreAudioDeviceService>(context.audio, *context.mainQueue),
      .hotKeys = hotKeys_,
      .notice = context.notices,
      .defaults = context.defaults,
      .reservations = context.reservations,
  });
}

AudioFeature::~AudioFeature() = default;

void AudioFeature::contribute(AppModel::Dependencies& model) {
  model.audioProfiles = profiles_;
  model.audioShortcut = shortcut_;
}

void AudioFeature::start() { profiles_->start(); }

void AudioFeature::flush() {
  // A failure is logged by the store; the process ends all the same.
  (void)profiles_->flush();
}

}  // namespace pommelbox
