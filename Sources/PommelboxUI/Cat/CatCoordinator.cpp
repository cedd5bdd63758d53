#include "PommelboxUI/Cat/CatCoordinator.h"

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Pro/KeepAwakeSession.h"
#include "PommelboxUI/Cat/CatControlling.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Pro/ProController.h"

namespace pommelbox {

CatCoordinator::CatCoordinator(std::shared_ptr<CatControlling> cat, std::shared_ptr<CatSettings> settings,
                               std::shared_ptr<ProController> pro, std::function<void()> openSettings,
                               platform::DispatchQueue& mainQueue)
    : settings_(std::move(settings)),
      cat_(std::move(cat)),
      pro_(std::move(pro)),
      openSettings_(std::move(openSettings)),
      mainQueue_(mainQueue) {}

std::shared_ptr<CatCoordinator> CatCoordinator::ephemeral(platform::RunLoop& mainLoop,
                                                          platform::DispatchQueue& mainQueue) {
  return std::make_shared<CatCoordinator>(
      std::make_shared<NoCat>(), CatSettings::ephemeral(),
      ProController::ephemeral(*platform::DefaultsDomain::ephemeral(), mainLoop), [] {}, mainQueue);
}

void CatCoordinator::start() {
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
  cat_->start();
  const auto refreshLater = [weak] {
    if (const auto self = weak.lock()) self->refresh();
  };
  observers_.push_back(pro_->objectWillChange().subscribe(refreshLater, mainQueue_));
  observers_.push_back(settings_->objectWillChange().subscribe(refreshLater, mainQueue_));
  refresh();
}

void CatCoordinator::stop() {
  observers_.clear();
  cat_->stop();
}

void CatCoordinator::refresh() {
  cat_->setKeepingAwake(pro_->statusIndicators().keepAwake.has_value());
  cat_->setFocusActive(pro_->focusEnabled());
  cat_->settingsChanged();
}

void CatCoordinator::toggleKeepAwake() {
  const auto& session = pro_->keepAwakeSession();
  const bool off = !session || session->mode == KeepAwakeMode::off;
  pro_->setKeepAwake(off ? KeepAwakeMode::forever : KeepAwakeMode::off);
  refresh();
}

void CatCoordinator::toggleFocus() {
  pro_->setFocus(!pro_->focusEnabled());
  refresh();
}

void CatCoordinator::inputChanged(const std::optional<std::string>& label) {
  if (label && settings_->showBadge() && !label->empty()) cat_->updateInputLanguage(*label);
}

void CatCoordinator::resetPosition() { cat_->resetPosition(); }

}  // namespace pommelbox
