/*
 * Builds the audio module from three parts: a profile controller that keeps its data in a private
 * JSON file, a device service that the status menu reads and drives, and a shortcut controller
 * whose hot keys go through a HotKeyCenter of its own. create chooses between a preview module,
 * with ephemeral controllers and no audio devices, and a live one built from the platform
 * services. The status menu's share reads the device state each time the menu is filled, and sets
 * the default output or input when one of its rows is chosen. start starts the profiles, and flush
 * writes them at quit.
 */
#include "PommelboxUI/App/AudioFeature.h"

#include <variant>

#include "Platform/AppKit/EventMonitors.h"
#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxCore/SystemShortcutConflict.h"
#include "PommelboxUI/App/FeatureServices.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/Audio/AudioPane.h"
#include "PommelboxUI/Audio/AudioProfileController.h"
#include "PommelboxUI/Audio/AudioShortcutCard.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"
#include "PommelboxUI/Pro/KeyboardPane.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"

namespace pommelbox {

// With no monitors in the context, the module makes its own EventMonitors, so the shortcut card
// always gets a non-null set.
AudioFeature::AudioFeature(const Context& context)
    : monitors_(context.monitors ? context.monitors : std::make_shared<platform::EventMonitors>()) {
  // The profiles, the menu's devices and the shortcut each get a separate CoreAudioDeviceService
  // over the same audio system and main queue.
  profiles_ = AudioProfileController::create({
      .service = std::make_shared<CoreAudioDeviceService>(context.audio, *context.mainQueue),
      .file = PrivateJSONFile(PrivateJSONFile::defaultURL(AudioProfileController::fileName)),
      .notice = context.notices,
  });
  devices_ = std::make_shared<CoreAudioDeviceService>(context.audio, *context.mainQueue);
  // hotKeySignature must convert to a four-character code, because the optional result is
  // dereferenced without a check.
  hotKeys_ = HotKeyCenter::create(*platform::fourCharCode(hotKeySignature), context.hotKeys);
  shortcut_ = AudioShortcutController::create({
      .service = std::make_shared<CoreAudioDeviceService>(context.audio, *context.mainQueue),
      .hotKeys = hotKeys_,
      .notice = context.notices,
      .defaults = context.defaults,
      .reservations = context.reservations,
  });
}

// Used only by the preview path of create, which fills in every member itself.
AudioFeature::AudioFeature() = default;

AudioFeature::~AudioFeature() = default;

std::shared_ptr<AudioFeature> AudioFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // A preview gets controllers that store nothing and a device service that has no devices. It
  // still takes the platform's event monitors, so the shortcut card can record keys.
  if (services.launch().preview) {
    auto preview = std::shared_ptr<AudioFeature>(new AudioFeature());
    preview->profiles_ = AudioProfileController::ephemeral();
    preview->devices_ = std::make_shared<NoAudioDeviceService>();
    preview->shortcut_ = AudioShortcutController::ephemeral();
    preview->monitors_ = os.eventMonitors();
    return preview;
  }
  return std::make_shared<AudioFeature>(Context{
      .audio = os.audio(),
      .hotKeys = os.hotKeys(),
      .defaults = os.standardDefaults(),
      .reservations = services.reservations(),
      .notices = services.notices(),
      .mainQueue = &os.mainQueue(),
      .monitors = os.eventMonitors(),
  });
}

// The shortcut is checked against the system's own shortcuts by
// SystemShortcutConflict::conflictsWithSystem.
void AudioFeature::addPaneParts(PaneParts& parts) const {
  addPaneParts(parts, shortcut_, monitors_, SystemShortcutConflict::conflictsWithSystem);
}

// Any menu action other than the two audio ones is ignored here.
void AudioFeature::contribute(AppModel::Dependencies& model, std::shared_ptr<AudioDeviceService> devices) {
  model.menuParts.push_back({.fill = [devices](MenuState& state) { state.audio = devices->state(); },
                             .perform =
                                 [devices](const MenuAction& action) {
                                   // A refused change needs no answer here: the menu has closed, and
                                   // the next one ticks the device the system really uses.
                                   if (const auto* output = std::get_if<MenuAction::SetAudioOutput>(&action.value))
                                     (void)devices->setDefaultOutput(output->uid);
                                   else if (const auto* input = std::get_if<MenuAction::SetAudioInput>(&action.value))
                                     (void)devices->setDefaultInput(input->uid);
                                 }});
}

// If the profiles are null, the pane shows an empty view instead of the Audio pane.
PaneRegistration AudioFeature::pane(std::shared_ptr<AudioProfileController> profiles) {
  return {SettingsPane::audio, [profiles = std::move(profiles)](const SettingsServices&) {
            if (!profiles) return platform::views::EmptyView();
            return AudioPane(profiles);
          }};
}

void AudioFeature::addPaneParts(PaneParts& parts, std::shared_ptr<AudioShortcutController> shortcut,
                                std::shared_ptr<platform::EventMonitors> monitors,
                                std::function<bool(const ShortcutKey&)> systemConflict) {
  // A null shortcut controller adds no part, so the Keyboard pane is left without an audio card.
  if (!shortcut) return;
  parts.add<KeyboardPaneContent>([shortcut = std::move(shortcut), monitors = std::move(monitors),
                                  systemConflict = std::move(systemConflict)](KeyboardPaneContent& c) {
    c.audioShortcutCard = AudioShortcutCard(
        {.shortcut = shortcut,
         .store =
             [weak = std::weak_ptr<AudioShortcutController>(shortcut), systemConflict](const ShortcutKey& key) {
               const auto s = weak.lock();
               // A key is stored only if it clears both the controller's own hot-key conflicts and
               // the system check.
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
