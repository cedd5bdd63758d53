#pragma once
// The global hot key that moves the default output to the next output
// device and names it in a short notice. The switch lives in the defaults
// ("audio.outputShortcutEnabled"), the key in the shared hot-key store
// ("proShortcut.audioOutput"); the key is registered with a registrar of its
// own while the switch is on. A saved key is stored also while it is off.
//
// Main thread only: the registrar calls its handlers from the main event
// loop.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/Pro/ProShortcutStore.h"
#include "PommelboxUI/Audio/AudioSettings.h"
#include "PommelboxUI/Shared/HotKeyReservations.h"
#include "PommelboxUI/Shared/ShortcutResult.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class AudioDeviceService;
class BatteryNoticePresenting;
class HotKeyRegistering;

class AudioShortcutController final : public platform::ObservableObject,
                                      public std::enable_shared_from_this<AudioShortcutController> {
 public:
  static constexpr const char* enabledKey = AudioSettings::enabledKey;
  static constexpr const char* featureId = "audioOutput";
  static constexpr double noticeDuration = 1.5;
  // Control-Option-S; the registrar takes either Control and either Option.
  static constexpr ShortcutKey defaultHotkey{1, {ModifierKey::leftControl, ModifierKey::leftOption}};

  struct Dependencies {
    std::shared_ptr<AudioDeviceService> service;
    std::shared_ptr<HotKeyRegistering> hotKeys;
    std::shared_ptr<BatteryNoticePresenting> notice;  // none: no notices
    std::shared_ptr<platform::DefaultsDomain> defaults;
    // Where its key is reserved while it is on, from the moment it is made,
    // and where the other features' keys are found; none: a registry of its
    // own.
    std::shared_ptr<HotKeyReservations> reservations;
  };

  // Reads the switch and registers the key when it is on.
  static std::shared_ptr<AudioShortcutController> create(Dependencies dependencies);
  // Keeps nothing: a throw-away in-memory domain, no devices, a registrar
  // that refuses every key, no notices and a key registry of its own.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<AudioShortcutController> ephemeral();

  bool enabled() const { return enabled_.get(); }
  // The last registration of the key while on was refused.
  bool registrationFailed() const { return registrationFailed_.get(); }
  // The stored key; the default when none is stored or it cannot be read.
  ShortcutKey hotkey() const;
  // hotkey() while on, else none.
  std::optional<ShortcutKey> activeHotkey() const;

  // What the key must not be: the keys the other features have registered
  // now, in the order they were reserved.
  std::vector<ShortcutKey> hotkeyConflicts() const { return reservation_.othersActive(); }

  void setEnabled(bool on);
  // The first check that fails decides: policy, then the system's own
  // shortcuts, then `reserved` (compared as hot keys, by modifier family).
  // Only `saved` stores, registers and announces; a key the defaults refuse
  // answers `notStored` and leaves the key as it was.
  ShortcutResult setHotkey(const ShortcutKey& key, const std::vector<ShortcutKey>& reserved,
                           const std::function<bool(const ShortcutKey&)>& systemConflict);
  // Back to the default key.
  void resetHotkey();
  // The hot key's action.
  void cycleOutput();

  AudioShortcutController(platform::Passkey<AudioShortcutController>, Dependencies dependencies);

 private:
  void registerKey();

  Dependencies deps_;
  ProShortcutStore shortcuts_;
  AudioSettings settings_;
  platform::Published<bool> enabled_{this, false};
  platform::Published<bool> registrationFailed_{this, false};
  HotKeyReservations::Reservation reservation_;
};

}  // namespace pommelbox
