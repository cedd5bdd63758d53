// The controller's life, its settings, keep-awake, focus dimming and the
// scroll direction; the window actions and the Finder requests are in
// ProControllerActions.cpp.

#include "PommelboxUI/Pro/ProController.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Pro/FinderFileSystem.h"
#include "PommelboxCore/Pro/FocusGeometry.h"
#include "PommelboxCore/Pro/ScrollTap.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/FocusOverlaying.h"
#include "PommelboxUI/Pro/FolderAccessing.h"
#include "PommelboxUI/Pro/KeepAwakeControlling.h"
#include "PommelboxUI/Pro/WindowMoving.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox {

namespace {

const platform::Logger& toolsLog() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "tools"};
  return logger;
}

}  // namespace

std::shared_ptr<ProController> ProController::create(Dependencies d) {
  // Every service listed here must be present; fileSystem, reservations and folderAccess are
  // optional and get defaults below or in the constructor.
  if (!d.keepAwake || !d.now || !d.windows || !d.hotKeys || !d.accessibilityGranted || !d.requestAccessibility ||
      !d.systemShortcutConflict || !d.onACPower || !d.focus || !d.scrollTap || !d.settings || !d.reveal ||
      !d.openTerminal || !d.copyText || d.mainLoop.isNull()) {
    throw std::invalid_argument("ProController needs every one of its services");
  }
  if (!d.fileSystem) d.fileSystem = std::make_shared<LiveFinderFileSystem>();
  if (!d.reservations) d.reservations = HotKeyReservations::create();
  auto controller = std::make_shared<ProController>(platform::Passkey<ProController>{}, std::move(d));
  // weak_from_this is empty inside the constructor, so anything that needs the controller's weak
  // pointer is set up here, after the shared pointer exists.
  controller->installTeardowns();
  // The reservation holds only a weak pointer, so it does not keep the controller alive, and after
  // destruction it reports no shortcuts.
  controller->reservation_ = controller->deps_.reservations->hold([weak = controller->weak_from_this()] {
    const auto self = weak.lock();
    return self ? self->heldShortcuts() : std::vector<ShortcutKey>{};
  });
  return controller;
}

ProController::Dependencies ProController::nullServices(std::shared_ptr<platform::DefaultsDomain> settings,
                                                        platform::WeakRunLoop mainLoop) {
  // Every service here does nothing, while the permission and mains power always answer true, so
  // the controller runs its enabled paths without touching the system.
  return {
      .keepAwake = std::make_shared<NoKeepAwake>(),
      .now = platform::wallClockNow,
      .windows = std::make_shared<NoWindowMover>(),
      .hotKeys = std::make_shared<NoHotKeys>(),
      .accessibilityGranted = [] { return true; },
      .requestAccessibility = [] {},
      .systemShortcutConflict = SystemShortcutConflict::conflictTestIn(nullptr),
      .onACPower = [] { return true; },
      .focus = std::make_shared<NoFocusOverlay>(),
      .scrollTap = std::make_shared<NoScrollTap>(),
      .settings = std::move(settings),
      .reveal = [](const std::string&) {},
      .openTerminal = [](const std::string&) {},
      .copyText = [](const std::string&) {},
      .mainLoop = mainLoop,
  };
}

std::shared_ptr<ProController> ProController::ephemeral(const platform::DefaultsDomain& standard,
                                                        platform::WeakRunLoop mainLoop) {
  // A new uuid names a separate ephemeral domain for each call, so this controller's settings
  // never mix with the standard ones or with another ephemeral controller's.
  return create(nullServices(
      platform::DefaultsDomain::ephemeral(standard, "pommelbox.pro.ephemeral." + platform::newUuidString()), mainLoop));
}

ProController::ProController(platform::Passkey<ProController>, Dependencies dependencies)
    : deps_(std::move(dependencies)),
      shortcutStore_(deps_.settings),
      folderAccess_(deps_.folderAccess ? deps_.folderAccess : std::make_shared<NoFolderAccess>()),
      settings_(this, deps_.settings) {}

ProController::~ProController() {
  // Only the timer needs stopping here: its callback holds a weak pointer, and the other resources
  // are released by the teardowns in shutdown.
  if (keepAwakeTimer_) keepAwakeTimer_->invalidate();
}

void ProController::installTeardowns() {
  const std::weak_ptr<ProController> weak = weak_from_this();
  // Teardowns run in registration order: keep-awake, hot keys, focus, scroll tap. Each locks a
  // weak pointer, so it does nothing once the controller is gone.
  registerTeardown([weak] {
    if (const auto self = weak.lock()) self->stopKeepAwake();
  });
  registerTeardown([weak] {
    if (const auto self = weak.lock()) self->deps_.hotKeys->unregisterAll();
  });
  registerTeardown([weak] {
    if (const auto self = weak.lock()) {
      self->deps_.focus->hide();
      // Only the live state is cleared: the stored focus wish stays, so activateFeatures dims
      // again at the next start when permitted.
      self->focusEnabled_.set(false);
    }
  });
  registerTeardown([weak] {
    if (const auto self = weak.lock()) self->deps_.scrollTap->stop();
  });
}

void ProController::registerTeardown(std::function<void()> body) { teardowns_.push_back(std::move(body)); }

void ProController::start() {
  // activateFeatures returns early until this flag is set, so any call made before start does
  // nothing.
  started_ = true;
  activateFeatures();
}

void ProController::activateFeatures() {
  if (!started_) return;
  registerHotKeys();
  refreshScrollTap();
  // A wish to dim without the permission waits for a later launch: the
  // start never prompts.
  if (settings_.focusWish() && !focusEnabled() && deps_.accessibilityGranted()) setFocus(true);
}

void ProController::retryIfNeeded() {
  // A retry is needed only when some device wants a direction other than the system's and an
  // earlier start left a notice.
  if (scrollMouse() == ScrollDirection::system && scrollTrackpad() == ScrollDirection::system) return;
  if (!scrollNotice()) return;
  if (deps_.accessibilityGranted()) refreshScrollTap();
}

void ProController::shutdown() {
  // A copy: a teardown may register another, which waits for the next call.
  const auto teardowns = teardowns_;
  // teardowns_ is not cleared, so a second shutdown runs every teardown again.
  for (const auto& teardown : teardowns) teardown();
}

void ProController::setFolderAccess(std::shared_ptr<FolderAccessing> access) {
  if (access) folderAccess_ = std::move(access);
}

StatusIndicators ProController::statusIndicators() const {
  StatusIndicators indicators;
  if (keepAwakeSession()) {
    // For example, when lid sleep is not allowed but the machine runs on battery, lidWanted is
    // true and lidEffective is false.
    const bool lidWanted = !keepAwakeAllowsLidSleep();
    indicators.keepAwake = StatusIndicators::KeepAwake{
        .lidWanted = lidWanted,
        // Mains power is asked only when it matters.
        .lidEffective = lidWanted && deps_.onACPower(),
        .remaining = keepAwakeRemainingText(),
        .displaySleepAllowed = keepAwakeAllowsDisplaySleep(),
    };
  }
  if (focusEnabled())
    indicators.focus = StatusIndicators::Focus{.fill = focusDim(), .applied = deps_.accessibilityGranted()};
  return indicators;
}

// Keep-awake.

KeepAwakeMode ProController::keepAwakeMode() const {
  return keepAwakeSession() ? keepAwakeSession()->mode : KeepAwakeMode::off;
}

std::optional<std::string> ProController::keepAwakeRemainingText() const {
  if (!keepAwakeSession()) return std::nullopt;
  // A session that reports no remaining time gives no text.
  const auto remaining = keepAwakeSession()->remaining(deps_.now());
  if (!remaining) return std::nullopt;
  return KeepAwakeSession::formatRemaining(*remaining);
}

bool ProController::holdKeepAwake() {
  // The flags are negated: when display sleep is not allowed, hold(true, …) keeps the display
  // awake.
  return deps_.keepAwake->hold(!keepAwakeAllowsDisplaySleep(), !keepAwakeAllowsLidSleep());
}

void ProController::stopKeepAwake() {
  // This runs in full even with no session, so release() reaches the keep-awake service every
  // time.
  if (keepAwakeTimer_) keepAwakeTimer_->invalidate();
  keepAwakeTimer_.reset();
  deps_.keepAwake->release();
  keepAwakeSession_.set(std::nullopt);
}

void ProController::setKeepAwake(KeepAwakeMode mode) {
  if (mode == KeepAwakeMode::off) {
    stopKeepAwake();
    return;
  }
  if (!holdKeepAwake()) {
    // A failed hold also ends any earlier session, so no session is shown as running while nothing
    // is held.
    stopKeepAwake();
    keepAwakeNotice_.set(L10n::t(L10n::Key::keepAwakeFailed));
    return;
  }
  keepAwakeNotice_.set(std::nullopt);
  // The start time is reset whenever the mode is set, so switching modes restarts the timing.
  keepAwakeSession_.set(KeepAwakeSession{mode, deps_.now()});
  // The old timer is invalidated first, so only one repeating timer ever ticks.
  if (keepAwakeTimer_) keepAwakeTimer_->invalidate();
  // In the common modes, so that a session also ends while a menu is open.
  keepAwakeTimer_ = deps_.mainLoop.addTimer(
      keepAwakeTickInterval, true,
      [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->tick();
      },
      platform::RunLoop::commonModes);
}

void ProController::tick() {
  // Expiry is checked only on ticks, so a session ends up to one keepAwakeTickInterval after its
  // end.
  if (keepAwakeSession() && keepAwakeSession()->isExpired(deps_.now())) stopKeepAwake();
}

void ProController::reholdIfActive() {
  if (!keepAwakeSession()) return;
  // Holding again with the new options succeeds, for example, when at least one assertion is
  // taken; a failure ends the session and shows the notice.
  if (holdKeepAwake()) {
    keepAwakeNotice_.set(std::nullopt);
    return;
  }
  stopKeepAwake();
  keepAwakeNotice_.set(L10n::t(L10n::Key::keepAwakeFailed));
}

void ProController::setKeepAwakeAllowsDisplaySleep(bool allowed) {
  // The choice is stored even with no session running, and the next setKeepAwake holds with it.
  allowsDisplaySleep_.set(allowed);
  reholdIfActive();
}

void ProController::setKeepAwakeAllowsLidSleep(bool allowed) {
  allowsLidSleep_.set(allowed);
  reholdIfActive();
}

// Focus dimming and scroll direction.

void ProController::setFocus(bool enabled) {
  // The wish is kept whatever follows, so that a launch with the permission
  // dims by itself.
  if (!settings_.focusWish.set(enabled)) toolsLog().error("the focus dimming switch was not stored");
  if (!enabled) {
    deps_.focus->hide();
    focusEnabled_.set(false);
    return;
  }
  // Without the permission, the request is made and a notice is shown; focusEnabled_ is left as it
  // was, while the wish is already stored as on.
  if (!deps_.accessibilityGranted()) {
    deps_.requestAccessibility();
    focusNotice_.set(L10n::t(L10n::Key::focusNoticeNoPermission));
    return;
  }
  focusNotice_.set(std::nullopt);
  deps_.focus->show(focusDim());
  focusEnabled_.set(true);
}

void ProController::setFocusDim(double level) {
  (void)settings_.focusDim.set(level);
  // The level is stored even while dimming is off; the overlay is updated only while it is shown.
  if (focusEnabled()) deps_.focus->update(focusDim());
}

void ProController::setScrollDirection(ScrollDirection direction, ScrollDevice device) {
  (void)(device == ScrollDevice::trackpad ? settings_.scrollTrackpad : settings_.scrollMouse).set(direction);
  refreshScrollTap();
}

void ProController::refreshScrollTap() {
  // With both devices on the system direction, no tap is needed and any running tap is stopped.
  if (scrollMouse() == ScrollDirection::system && scrollTrackpad() == ScrollDirection::system) {
    deps_.scrollTap->stop();
    scrollNotice_.set(std::nullopt);
    return;
  }
  // A running tap only takes the new pair.
  if (deps_.scrollTap->start(scrollMouse(), scrollTrackpad())) {
    scrollNotice_.set(std::nullopt);
    return;
  }
  // The permission is requested only when it is missing, and the notice shows either way;
  // retryIfNeeded starts the tap again later once the permission is granted.
  if (!deps_.accessibilityGranted()) deps_.requestAccessibility();
  scrollNotice_.set(L10n::t(L10n::Key::scrollNoticeFailed));
}

std::vector<ShortcutKey> ProController::heldShortcuts() const {
  std::vector<ShortcutKey> keys;
  // The shortcut of every window action, plus the default focus shortcut, are the keys reported to
  // the reservations.
  for (const WindowAction action : allWindowActions) keys.push_back(windowShortcut(action));
  keys.push_back(defaultFocusShortcut);
  return keys;
}

}  // namespace pommelbox
