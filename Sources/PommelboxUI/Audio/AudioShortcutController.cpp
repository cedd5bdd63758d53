/*
 * Connects the stored switch and key to a hot-key registrar and a reservation registry. create
 * builds the controller, holds a reservation whose callback reports the active key through a weak
 * pointer, and registers the key. Every change to the switch or key re-runs registerKey, which
 * clears this registrar's keys before registering the current one. The registered handler calls
 * cycleOutput, which moves the default output through the service and shows a notice.
 */
#include "PommelboxUI/Audio/AudioShortcutController.h"

#include <algorithm>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox {

namespace {

const platform::Logger& logger() {
  // A function-local static, made on first use and shared by every call.
  static const platform::Logger log{"net.pommelfield.pommelbox", "Audio"};
  return log;
}

}  // namespace

AudioShortcutController::AudioShortcutController(platform::Passkey<AudioShortcutController>, Dependencies dependencies)
    : deps_(std::move(dependencies)), shortcuts_(deps_.defaults), settings_(deps_.defaults) {
  // The published switch starts from the stored value.
  enabled_.set(settings_.storedEnabled());
}

std::shared_ptr<AudioShortcutController> AudioShortcutController::create(Dependencies dependencies) {
  // Without a shared registry, the controller gets one of its own, and hotkeyConflicts() then sees
  // no other features.
  if (!dependencies.reservations) dependencies.reservations = HotKeyReservations::create();
  auto controller =
      std::make_shared<AudioShortcutController>(platform::Passkey<AudioShortcutController>{}, std::move(dependencies));
  // The reservation is taken after make_shared, because weak_from_this() is empty inside the
  // constructor.
  controller->reservation_ = controller->deps_.reservations->hold([weak = controller->weak_from_this()] {
    const auto self = weak.lock();
    const auto key = self ? self->activeHotkey() : std::nullopt;
    // While off, or once the controller is gone, no key is reported, so other features see no
    // conflict.
    return key ? std::vector<ShortcutKey>{*key} : std::vector<ShortcutKey>{};
  });
  controller->registerKey();
  return controller;
}

std::shared_ptr<AudioShortcutController> AudioShortcutController::ephemeral() {
  // In memory, so it can never write into the user's real settings.
  return create({.service = std::make_shared<NoAudioDeviceService>(),
                 .hotKeys = std::make_shared<NoHotKeys>(),
                 .notice = nullptr,
                 .defaults = platform::DefaultsDomain::ephemeral("pommelbox.audioshortcut.ephemeral." +
                                                                 platform::newUuidString())});
}

// With no stored key, or one that cannot be read, the result is defaultHotkey.
ShortcutKey AudioShortcutController::hotkey() const { return shortcuts_.shortcut(featureId).value_or(defaultHotkey); }

std::optional<ShortcutKey> AudioShortcutController::activeHotkey() const {
  return enabled() ? std::optional<ShortcutKey>(hotkey()) : std::nullopt;
}

void AudioShortcutController::setEnabled(bool on) {
  // The published value changes before storing, so the switch reads as set even when the defaults
  // refuse it.
  enabled_.set(on);
  if (!settings_.storedEnabled.set(on)) logger().error("cannot store whether the output hot key is on");
  registerKey();
}

ShortcutResult AudioShortcutController::setHotkey(const ShortcutKey& key, const std::vector<ShortcutKey>& reserved,
                                                  const std::function<bool(const ShortcutKey&)>& systemConflict) {
  // Checks run in order: policy, then the system's shortcuts, then the reserved keys.
  if (!ShortcutPolicy::isAllowed(key)) return ShortcutResult::notAllowed;
  if (systemConflict && systemConflict(key)) return ShortcutResult::systemConflict;
  // The registrar takes a key by modifier family, so a right-side variant of
  // another feature's key would take the same registration.
  if (containsHotKey(reserved, key)) return ShortcutResult::duplicate;
  // A refused store returns before registerKey, so the old key stays registered.
  if (!shortcuts_.set(key, featureId)) {
    logger().error("cannot store the output hot key; it keeps the previous one");
    return ShortcutResult::notStored;
  }
  registerKey();
  // The key is not held in a published field, so observers are told explicitly.
  objectWillChange().send();
  return ShortcutResult::saved;
}

void AudioShortcutController::resetHotkey() {
  // Storing no key makes hotkey() fall back to the default.
  if (!shortcuts_.set(std::nullopt, featureId))
    logger().error("cannot reset the output hot key; it keeps the stored one");
  registerKey();
  objectWillChange().send();
}

void AudioShortcutController::registerKey() {
  // Everything this registrar holds is released first, so the old key never stays registered next
  // to the new one. While off, the failure flag is cleared.
  deps_.hotKeys->unregisterAll();
  if (!enabled()) {
    registrationFailed_.set(false);
    return;
  }
  const auto id = deps_.hotKeys->registerHotKey(hotkey(), [weak = weak_from_this()] {
    if (const auto controller = weak.lock()) controller->cycleOutput();
  });
  // The flag is set when the registrar returns no id.
  registrationFailed_.set(!id.has_value());
}

void AudioShortcutController::cycleOutput() {
  const AudioState state = deps_.service->state();
  std::optional<std::string> shown;
  // When there is a next output, it is switched to. A refusal ends here with no notice.
  if (const std::optional<AudioDevice> next = state.nextOutput()) {
    if (!deps_.service->setDefaultOutput(next->uid)) return;
    shown = next->name;
  } else {
    // Otherwise the current default is named if it is among the outputs; if not, no notice is
    // shown.
    const std::vector<AudioDevice> outputs = state.outputs();
    const auto it = std::find_if(outputs.begin(), outputs.end(),
                                 [&](const AudioDevice& d) { return state.defaultOutputUID == d.uid; });
    if (it == outputs.end()) return;
    shown = it->name;
  }
  if (deps_.notice) deps_.notice->show(L10n::t(L10n::Key::audioOutputNotice, *shown), noticeDuration);
}

}  // namespace pommelbox
