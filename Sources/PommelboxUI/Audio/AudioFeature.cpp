#include "PommelboxUI/Audio/AudioFeature.h"

#include <memory>

#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/Audio/AudioPane.h"
#include "PommelboxUI/Audio/AudioProfileController.h"
#include "PommelboxUI/Audio/AudioShortcutCard.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Keyboard/KeyboardPane.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"

namespace pommelbox {

namespace {

// The status menu's output and input rows over `devices`.
MenuPart menuPart(std::shared_ptr<AudioDeviceService> devices) {
  // A refused change needs no answer here: the menu has closed, and the
  // next one ticks the device the system really uses.
  return {.fill = [devices](MenuState& state) { state.audio = devices->state(); },
          .actions = MenuActions()
                         .on<MenuAction::SetAudioOutput>([devices](const MenuAction::SetAudioOutput& output) {
                           (void)devices->setDefaultOutput(output.uid);
                         })
                         .on<MenuAction::SetAudioInput>([devices](const MenuAction::SetAudioInput& input) {
                           (void)devices->setDefaultInput(input.uid);
                         })};
}

}  // namespace

AudioFeature::AudioFeature(const FeatureServices& services)
    : monitors_(services.platform().eventMonitors()),
      systemConflict_(SystemShortcutConflict::conflictTestIn(
          services.platform().foreignDefaults(SystemShortcutConflict::domainName))) {
  platform::PlatformServices& os = services.platform();
  const auto audio = os.audio();
  profiles_ = AudioProfileController::create({
      .service = std::make_shared<CoreAudioDeviceService>(audio, os.mainQueue()),
      .file =
          PrivateJSONFile(PrivateJSONFile::defaultURL(AudioProfileController::fileName, os.applicationSupportFolder())),
      .notice = services.notices(),
  });
  devices_ = std::make_shared<CoreAudioDeviceService>(audio, os.mainQueue());
  hotKeys_ = HotKeyCenter::create(*platform::fourCharCode(hotKeySignature), os.hotKeys());
  shortcut_ = AudioShortcutController::create({
      .service = std::make_shared<CoreAudioDeviceService>(audio, os.mainQueue()),
      .hotKeys = hotKeys_,
      .notice = services.notices(),
      .defaults = os.standardDefaults(),
      .reservations = services.reservations(),
  });
}

AudioFeature::~AudioFeature() = default;

std::shared_ptr<AudioFeature> AudioFeature::create(const FeatureServices& services) {
  auto feature = std::shared_ptr<AudioFeature>(new AudioFeature(services));
  services.statusMenu()->add(menuPart(feature->devices_));
  return feature;
}

void AudioFeature::addPaneParts(PaneParts& parts) const { addPaneParts(parts, shortcut_, monitors_, systemConflict_); }

PaneRegistration AudioFeature::pane(std::shared_ptr<AudioProfileController> profiles) {
  return {audioPane, [profiles = std::move(profiles)](const SettingsServices&) {
            if (!profiles) return platform::views::EmptyView();
            return AudioPane(profiles);
          }};
}

void AudioFeature::addPaneParts(PaneParts& parts, std::shared_ptr<AudioShortcutController> shortcut,
                                std::shared_ptr<platform::EventMonitors> monitors,
                                std::function<bool(const ShortcutKey&)> systemConflict) {
  if (!shortcut) return;
  parts.fill(KeyboardPaneSlots::audioShortcutCard, [shortcut = std::move(shortcut), monitors = std::move(monitors),
                                                    systemConflict = std::move(systemConflict)] {
    return AudioShortcutCard(
        {.shortcut = shortcut,
         .store =
             [weak = std::weak_ptr<AudioShortcutController>(shortcut), systemConflict](const ShortcutKey& key) {
               const auto s = weak.lock();
               return s ? s->setHotkey(key, s->hotkeyConflicts(), systemConflict) : ShortcutResult::notStored;
             },
         .monitors = monitors});
  });
}

void AudioFeature::start() { profiles_->start(); }

void AudioFeature::flush() {
  // A failure is logged by the store; the process ends all the same.
  (void)profiles_->flush();
}

}  // namespace pommelbox
