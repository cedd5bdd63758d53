#include "PommelboxUI/App/AudioFeature.h"

#include "Platform/AppKit/GlobalHotKeys.h"
#include "PommelboxCore/Notes/PrivateJSONFile.h"
#include "PommelboxUI/Audio/AudioProfileController.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Pro/HotKeyCenter.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Switching/CutNoticeController.h"

namespace pommelbox {

AudioFeature::AudioFeature(const Context& context) {
  const auto notice = [&context] {
    return std::make_shared<CutNoticeController>(
        CutNoticeController::Dependencies{context.windows, context.screens, context.workspace, context.mainRunLoop});
  };
  profiles_ = AudioProfileController::create({
      .service = std::make_shared<CoreAudioDeviceService>(context.audio, *context.mainQueue),
      .file = PrivateJSONFile(PrivateJSONFile::defaultURL(AudioProfileController::fileName)),
      .notice = notice(),
  });
  profiles_->start();
  hotKeys_ = std::make_shared<HotKeyCenter>(*platform::fourCharCode(hotKeySignature), context.hotKeys);
  shortcut_ = AudioShortcutController::create({
      .service = std::make_shared<CoreAudioDeviceService>(context.audio, *context.mainQueue),
      .hotKeys = hotKeys_,
      .notice = notice(),
      .defaults = context.defaults,
  });

  // The other features' hot keys keep clear of the output hot key while it
  // is on; the drawer's own goes first, as before.
  const std::weak_ptr<AudioShortcutController> weakShortcut = shortcut_;
  if (context.pro) {
    context.pro->setReservedShortcuts(
        [weakDrawer = std::weak_ptr<DrawerSettings>(context.drawerSettings), weakShortcut] {
          std::vector<ShortcutKey> keys;
          if (const auto drawer = weakDrawer.lock()) keys.push_back(drawer->hotkey());
          if (const auto shortcut = weakShortcut.lock())
            if (const auto key = shortcut->activeHotkey()) keys.push_back(*key);
          return keys;
        });
  }
  if (context.drawer) {
    context.drawer->setExtraConflicts([weakShortcut] {
      const auto shortcut = weakShortcut.lock();
      const auto key = shortcut ? shortcut->activeHotkey() : std::nullopt;
      return key ? std::vector<ShortcutKey>{*key} : std::vector<ShortcutKey>{};
    });
  }
}

AudioFeature::~AudioFeature() = default;

void AudioFeature::contribute(AppModel::Dependencies& model) {
  model.audioProfiles = profiles_;
  model.audioShortcut = shortcut_;
}

void AudioFeature::flush() {
  // A failure is logged by the store; the process ends all the same.
  (void)profiles_->flush();
}

}  // namespace pommelbox
