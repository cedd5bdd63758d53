/*
 * Hands the cat its menu actions over a weak reference to the coordinator, then subscribes
 * refresh() to the change announcements of the tool features and of the cat's settings, delivered
 * on the main queue. Each refresh pushes the keep-awake and focus state to the cat and has it
 * decide again whether to show. The two toggles change the tool features and refresh at once.
 */
#include "PommelboxUI/Cat/CatCoordinator.h"

#include <stdexcept>
#include <utility>

#include "PommelboxCore/Pro/KeepAwakeSession.h"
#include "PommelboxUI/Cat/CatControlling.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Pro/ProController.h"

namespace pommelbox {

namespace {

// The check runs inside the constructor's initializer list, so a coordinator is never built
// without a queue.
platform::WeakDispatchQueue required(platform::WeakDispatchQueue queue) {
  if (queue.isNull()) throw std::invalid_argument("the cat coordinator needs the main queue");
  return queue;
}

}  // namespace

CatCoordinator::CatCoordinator(Dependencies dependencies)
    : settings_(std::move(dependencies.settings)),
      cat_(std::move(dependencies.cat)),
      pro_(std::move(dependencies.pro)),
      openSettings_(std::move(dependencies.openSettings)),
      mainQueue_(required(dependencies.mainQueue)),
      motionLimited_(std::move(dependencies.motionLimited)) {}

void CatCoordinator::start() {
  // weak_from_this() is empty unless a shared_ptr owns the coordinator; then every action and
  // every delivered refresh does nothing. The weak capture also keeps the cat's actions from
  // holding the coordinator alive.
  std::weak_ptr<CatCoordinator> weak = weak_from_this();
  cat_->setActions({
      .openSettings =
          [weak] {
            if (const auto self = weak.lock(); self && self->openSettings_) self->openSettings_();
          },
      .toggleKeepAwake =
          [weak] {
            if (const auto self = weak.lock()) self->toggleKeepAwake();
          },
      .toggleFocus =
          [weak] {
            if (const auto self = weak.lock()) self->toggleFocus();
          },
  });
  // The actions are already in place when the cat starts.
  cat_->start();
  const auto refreshLater = [weak] {
    if (const auto self = weak.lock()) self->refresh();
  };
  // Kept in observers_; clearing them in stop() ends the deliveries.
  observers_.push_back(pro_->objectWillChange().subscribe(refreshLater, mainQueue_));
  observers_.push_back(settings_->objectWillChange().subscribe(refreshLater, mainQueue_));
  // Gives the cat the current state without waiting for a first change.
  refresh();
}

void CatCoordinator::stop() {
  observers_.clear();
  cat_->stop();
}

void CatCoordinator::refresh() {
  // Keep-awake counts as on whenever the status indicators carry a keep-awake entry, whatever its
  // mode.
  cat_->setKeepingAwake(pro_->statusIndicators().keepAwake.has_value());
  cat_->setFocusActive(pro_->focusEnabled());
  cat_->settingsChanged();
}

void CatCoordinator::toggleKeepAwake() {
  const auto& session = pro_->keepAwakeSession();
  // No session reads as off, just like a session in mode off: both turn keep-awake on forever, and
  // any other mode turns it off.
  const bool off = !session || session->mode == KeepAwakeMode::off;
  pro_->setKeepAwake(off ? KeepAwakeMode::forever : KeepAwakeMode::off);
  // Shows the new state without waiting for a queued delivery.
  refresh();
}

void CatCoordinator::toggleFocus() {
  pro_->setFocus(!pro_->focusEnabled());
  refresh();
}

void CatCoordinator::inputChanged(const std::optional<std::string>& label) {
  // No label, an empty label or a badge turned off shows nothing.
  if (label && settings_->showBadge() && !label->empty()) cat_->updateInputLanguage(*label);
}

void CatCoordinator::resetPosition() { cat_->resetPosition(); }

}  // namespace pommelbox
