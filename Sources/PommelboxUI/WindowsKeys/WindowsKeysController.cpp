/*
 * Implements the Windows keys controller. create builds it and then wires the tap's collaborators
 * and callbacks, which hold the controller weakly. Each setter writes through settings_ or
 * remaps_, and then push() hands the tap a context built afresh. start, retryIfNeeded and
 * setEnabled decide whether the tap runs and which notice is published. rulesChanged derives the
 * reserved key codes and the tap trigger keys that feed the context and the Hanja conflict.
 * Changes in remaps_ are re-sent as the controller's own change so observers rebuild.
 */
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"

#include <algorithm>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Storage/TextRules.h"
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "PommelboxUI/Shared/FeatureSettings.h"

namespace pommelbox {

namespace {

bool isControlOnly(const ModifierSet& modifiers) {
  // True only for a non-empty set made of control keys. {leftControl} and {leftControl,
  // rightControl} pass, while {} and {leftControl, leftShift} do not.
  return !modifiers.empty() && modifiers.isSubsetOf({ModifierKey::leftControl, ModifierKey::rightControl});
}

}  // namespace

std::shared_ptr<WindowsKeysController> WindowsKeysController::create(Dependencies dependencies) {
  auto controller =
      std::make_shared<WindowsKeysController>(platform::Passkey<WindowsKeysController>{}, std::move(dependencies));
  // Wiring runs after make_shared because weak_from_this() yields an empty pointer until a
  // shared_ptr owns the object.
  controller->wire();
  return controller;
}

std::shared_ptr<WindowsKeysController> WindowsKeysController::ephemeral() {
  return create({
      .tap = std::make_shared<NoWindowsKeysTap>(),
      .accessibilityGranted = [] { return true; },
      .requestAccessibility = [] {},
      .cutNotice = std::make_shared<NoCutNotice>(),
      .settings = platform::DefaultsDomain::ephemeral("pommelbox.windowskeys.ephemeral." + platform::newUuidString()),
  });
}

WindowsKeysController::WindowsKeysController(platform::Passkey<WindowsKeysController>, Dependencies dependencies)
    : deps_(std::move(dependencies)),
      isEnabled_(this, false),
      settings_(this, deps_.settings),
      remaps_(deps_.settings) {
  // isEnabled_ starts false and then takes the stored switch. Whether the tap actually runs is
  // settled later by start().
  isEnabled_.set(settings_.storedEnabled());
  // The subscription is kept in remapsChanged_ so the forwarding lasts as long as the controller.
  remapsChanged_ = remaps_.objectWillChange().subscribe([this] { objectWillChange().send(); }, nullptr);
}

WindowsKeysController::~WindowsKeysController() = default;

void WindowsKeysController::wire() {
  std::weak_ptr<WindowsKeysController> weak = weak_from_this();
  WindowsKeysTapControlling& tap = *deps_.tap;
  // The callback runs only if the controller still exists.
  tap.onStopped = [weak] {
    if (auto self = weak.lock()) self->tapStopped();
  };
  // Null collaborators are passed on as they are. The header says a missing one switches its
  // feature off in the tap.
  tap.finderCut = deps_.finderCut;
  tap.textProbe = deps_.textProbe;
  tap.fileViewProbe = deps_.fileViewProbe;
  tap.windowCloser = deps_.windowCloser;
  tap.keySender = deps_.keySender;
  tap.forceQuitOpener = deps_.forceQuitOpener;
  if (deps_.forceQuitFailures) {
    deps_.forceQuitFailures->setOnFailure([weak] {
      if (auto self = weak.lock()) self->forceQuitFailed();
    });
  }
  if (deps_.finderCut) {
    // When the Finder cut is armed, the localised toast is shown through cutNotice.
    deps_.finderCut->onArmed = [weak] {
      if (auto self = weak.lock()) self->deps_.cutNotice->show(L10n::t(L10n::Key::finderCutNotice));
    };
  }
}

WindowsKeysContext WindowsKeysController::context() const {
  WindowsKeysContext c;
  c.frontmostBundleID = frontmostBundleID_;
  c.remoteKind = remoteKind_;
  // The excluded list is copied into the context's own container.
  c.excludedBundleIDs = {excludedBundleIDs().begin(), excludedBundleIDs().end()};
  c.reservedKeyCodes = reservedKeyCodes_;
  c.finderCutEnabled = finderCutEnabled();
  c.disabledShortcuts = disabledShortcuts();
  c.quitOnLastWindow = quitOnLastWindow();
  // The tap gets no Hanja key while it clashes with a tap rule's trigger.
  c.hanjaKey = hanjaConflict() ? std::nullopt : hanjaKey();
  c.customOutputs = customOutputs();
  return c;
}

void WindowsKeysController::push() { deps_.tap->update(context()); }

void WindowsKeysController::setNotice(std::optional<std::string> notice) {
  // Publishes only on a real change, so repeated retries with the same outcome trigger no
  // rebuilds.
  if (notice_.get() != notice) notice_.set(std::move(notice));
}

void WindowsKeysController::start() {
  if (!isEnabled()) return;
  // A failed start leaves isEnabled true and shows only the notice, so retryIfNeeded can start the
  // tap later.
  const bool running = deps_.tap->start(context());
  setNotice(running ? std::nullopt : std::optional(L10n::t(L10n::Key::windowsKeysNoPermission)));
}

void WindowsKeysController::retryIfNeeded() {
  if (!isEnabled()) return;
  const bool granted = deps_.accessibilityGranted();
  const bool running = deps_.tap->isRunning();
  // Granted and running does nothing. Granted but stopped starts the tap, and a failed start
  // leaves the current notice.
  if (granted) {
    if (running) return;
    if (deps_.tap->start(context())) setNotice(std::nullopt);
    return;
  }
  // Without the permission, a running tap is stopped and the notice is set.
  if (running) deps_.tap->stop();
  setNotice(L10n::t(L10n::Key::windowsKeysNoPermission));
}

void WindowsKeysController::shutdown() { deps_.tap->stop(); }

void WindowsKeysController::tapStopped() {
  // A stop reported while the feature is off shows nothing.
  if (isEnabled()) setNotice(L10n::t(L10n::Key::windowsKeysTapStopped));
}

void WindowsKeysController::forceQuitFailed() {
  if (isEnabled()) setNotice(L10n::t(L10n::Key::windowsKeysForceQuitFailed));
}

void WindowsKeysController::rulesChanged(const std::vector<Rule>& rules) {
  // Both sets are rebuilt from scratch from the enabled rules. An enabled Control+Space rule
  // reserves Space's key code, and a Control+Shift+Space rule reserves nothing.
  reservedKeyCodes_.clear();
  switchTriggerKeys_.clear();
  for (const Rule& rule : rules) {
    if (!rule.enabled) continue;
    if (const ShortcutKey* shortcut = rule.trigger.shortcutKey()) {
      // A switching shortcut such as Control+Space must never turn into a
      // Command shortcut.
      if (isControlOnly(shortcut->modifiers)) reservedKeyCodes_.insert(shortcut->keyCode);
    } else if (const ModifierKey* key = rule.trigger.tapKey()) {
      // Tap-key triggers are kept only for the Hanja conflict check.
      switchTriggerKeys_.insert(*key);
    }
  }
  // The conflict is settled before push so the new context already drops or restores the Hanja
  // key.
  updateHanjaConflict();
  push();
}

void WindowsKeysController::frontmostAppChanged(const std::optional<std::string>& bundleID) {
  // An absent identifier clears the remote kind, and the Finder-cut coordinator is told before the
  // new front app is pushed.
  remoteKind_ = bundleID ? RemoteApps::kind(*bundleID) : std::nullopt;
  if (deps_.finderCut) {
    deps_.finderCut->frontmostChanged(bundleID ? std::optional<std::string_view>(*bundleID) : std::nullopt);
  }
  frontmostBundleID_ = bundleID;
  push();
}

void WindowsKeysController::setEnabled(bool enabled) {
  if (enabled) {
    // Starting the tap comes first. Only on success are the switch, the stored value and the
    // cleared notice written. No push follows, since start already took a fresh context.
    if (deps_.tap->start(context())) {
      isEnabled_.set(true);
      settings_.storedEnabled.set(true);
      setNotice(std::nullopt);
      return;
    }
    // The stored choice stays as it was: the user has not got the feature.
    isEnabled_.set(false);
    // The prompt is requested only when the permission is missing, because the start may have
    // failed for another reason.
    if (!deps_.accessibilityGranted()) deps_.requestAccessibility();
    setNotice(L10n::t(L10n::Key::windowsKeysNoPermission));
    return;
  }
  // Switching off writes the stored value, stops the tap, resets any Finder-cut state and clears
  // the notice.
  isEnabled_.set(false);
  settings_.storedEnabled.set(false);
  deps_.tap->stop();
  if (deps_.finderCut) deps_.finderCut->reset();
  setNotice(std::nullopt);
}

void WindowsKeysController::setFinderCutEnabled(bool enabled) {
  settings_.finderCut.set(enabled);
  // The coordinator is reset only when the option goes off and a coordinator exists.
  if (!enabled && deps_.finderCut) deps_.finderCut->reset();
  push();
}

void WindowsKeysController::setQuitOnLastWindow(bool quits) {
  settings_.quitOnLastWindow.set(quits);
  push();
}

void WindowsKeysController::setShortcut(WindowsShortcut shortcut, bool enabled) {
  // The whole set is copied, changed and written back as one value. Repeating an enable or disable
  // leaves it as it was.
  std::set<WindowsShortcut> disabled = disabledShortcuts();
  if (enabled)
    disabled.erase(shortcut);
  else
    disabled.insert(shortcut);
  settings_.disabled.set(std::move(disabled));
  push();
}

void WindowsKeysController::setHanjaKey(std::optional<ModifierKey> key) {
  settings_.hanjaKey.set(key);
  // The conflict is recomputed before push, because the context reads it.
  updateHanjaConflict();
  push();
}

void WindowsKeysController::updateHanjaConflict() {
  const bool conflict = hanjaKey() && switchTriggerKeys_.contains(*hanjaKey());
  // Publishes only when the conflict flips.
  if (conflict != hanjaConflict()) hanjaConflict_.set(conflict);
}

void WindowsKeysController::addExcluded(std::string_view bundleID) {
  // addingExcluded returns nothing for a blank or duplicate identifier, and then nothing is
  // written or pushed.
  if (auto next = feature_settings::addingExcluded(excludedBundleIDs(), bundleID)) persistExcluded(std::move(*next));
}

void WindowsKeysController::removeExcluded(std::string_view bundleID) {
  persistExcluded(feature_settings::removingIgnoringCase(excludedBundleIDs(), bundleID));
}

void WindowsKeysController::resetExcluded() { persistExcluded(feature_settings::defaultExcludedBundleIDs()); }

void WindowsKeysController::persistExcluded(std::vector<std::string> list) {
  settings_.excluded.set(std::move(list));
  push();
}

bool WindowsKeysController::setCustomOutput(std::optional<ShortcutKey> key, WindowsShortcut shortcut) {
  // Checks run in order: the shortcut must take an output, then the key must be allowed.
  if (!isControlTable(shortcut)) return false;
  if (key) {
    if (!ShortcutRemap::isAllowedOutput(*key)) return false;
    // A key equal to the default is dropped, so the stored map holds only real differences.
    // Setting a shortcut to its default erases its entry and still returns true.
    if (key == defaultOutput(shortcut)) key.reset();
  }
  WindowsShortcutOutputs outputs = customOutputs();
  if (key)
    outputs[shortcut] = *key;
  else
    outputs.erase(shortcut);
  storeCustomOutputs(std::move(outputs));
  return true;
}

void WindowsKeysController::resetCustomOutputs() { storeCustomOutputs({}); }

void WindowsKeysController::storeCustomOutputs(WindowsShortcutOutputs outputs) {
  // Storing through remaps_ publishes via the forwarding subscription, and push hands the tap the
  // new outputs.
  remaps_.customOutputs.set(std::move(outputs));
  push();
}

void WindowsKeysController::savePreset(std::string_view name) {
  const std::string trimmed(text_rules::trimmingWhitespaceAndNewlines(name));
  if (trimmed.empty()) return;
  std::vector<ShortcutRemapPreset> presets = remapPresets();
  // The name match is exact and case-sensitive. A match keeps its id and takes the current
  // outputs, and otherwise a preset with a new random id is appended. Nothing is pushed, since
  // presets are not in the context.
  const auto same = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.name == trimmed; });
  if (same != presets.end())
    *same = ShortcutRemapPreset::make(same->id, trimmed, customOutputs());
  else
    presets.push_back(ShortcutRemapPreset::make(platform::Uuid::random(), trimmed, customOutputs()));
  remaps_.presets.set(std::move(presets));
}

void WindowsKeysController::loadPreset(const platform::Uuid& id) {
  const auto& presets = remapPresets();
  const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.id == id; });
  if (it == presets.end()) return;
  // Loading replaces every custom output with the preset's and pushes.
  storeCustomOutputs(it->shortcuts());
}

void WindowsKeysController::deletePreset(const platform::Uuid& id) {
  std::vector<ShortcutRemapPreset> presets = remapPresets();
  // Every preset with the id is removed, and the list is written even when nothing matched.
  std::erase_if(presets, [&](const auto& p) { return p.id == id; });
  remaps_.presets.set(std::move(presets));
}

}  // namespace pommelbox
