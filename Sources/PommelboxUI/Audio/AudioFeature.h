#pragma once
// Audio: the audio profiles in "audio-profiles.json", applied whenever a
// trigger device arrives from the start on (first of all), and the output hot
// key with a hot-key group of its own ("PAUD"); both show their notices in
// the app's notice panel. The output hot key is reserved while it is on.
// The status menu's device rows show and choose the system's devices.
// At quit a profile list whose last save failed tries once more.

#include <functional>
#include <memory>

#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace platform {
class EventMonitors;
}  // namespace platform

namespace pommelbox {

class AudioDeviceService;
class AudioProfileController;
class AudioShortcutController;
class FeatureServices;
class HotKeyCenter;

class AudioFeature final : public AppFeature {
 public:
  // The Audio pane.
  static constexpr SettingsPane audioPane{.id = "audio",
                                          .title = L10n::Key::tabAudio,
                                          .symbol = "speaker.wave.2",
                                          .group = SettingsGroup::tools,
                                          .rank = 40};

  static constexpr const char* hotKeySignature = "PAUD";

  // Built over the app's services (FeatureServices.h), its profiles in
  // their Application Support folder; its rows added to the status menu
  // there.
  static std::shared_ptr<AudioFeature> create(const FeatureServices& services);
  ~AudioFeature() override;

  std::string_view name() const override { return "audio"; }
  Steps steps() const override { return {.start = StartStep::beforeRules, .flush = QuitStep::pendingSaves}; }
  void addPaneParts(PaneParts& parts) const override;
  PaneTable panes(const PaneParts& /*parts*/) const override { return {pane(profiles_)}; }
  // The profiles follow the device list from now on.
  void start() override;
  void flush() override;

  const std::shared_ptr<AudioProfileController>& profiles() const { return profiles_; }
  const std::shared_ptr<AudioShortcutController>& shortcut() const { return shortcut_; }

  // The Audio pane over `profiles`.
  static PaneRegistration pane(std::shared_ptr<AudioProfileController> profiles);
  // The Keyboard pane's hot-key card over `shortcut`: a recorded key is
  // stored clear of the keys other features hold and of those
  // `systemConflict` finds the system uses.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<AudioShortcutController> shortcut,
                           std::shared_ptr<platform::EventMonitors> monitors,
                           std::function<bool(const ShortcutKey&)> systemConflict);

 private:
  explicit AudioFeature(const FeatureServices& services);

  std::shared_ptr<AudioProfileController> profiles_;
  std::shared_ptr<AudioDeviceService> devices_;  // the menu's
  std::shared_ptr<HotKeyCenter> hotKeys_;
  std::shared_ptr<AudioShortcutController> shortcut_;
  std::shared_ptr<platform::EventMonitors> monitors_;
  // Whether the system uses a key, as the machine's services read its
  // shortcuts.
  std::function<bool(const ShortcutKey&)> systemConflict_;
};

}  // namespace pommelbox
