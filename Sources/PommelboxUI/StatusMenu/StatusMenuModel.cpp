#include "PommelboxUI/StatusMenu/StatusMenuModel.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "Platform/Foundation/Log.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusItemPresenter.h"

namespace pommelbox {

namespace {

const platform::Logger& statusMenuLog() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "statusMenu"};
  return logger;
}

}  // namespace

std::shared_ptr<StatusMenuModel> StatusMenuModel::create() {
  return std::make_shared<StatusMenuModel>(platform::Passkey<StatusMenuModel>{});
}

StatusMenuModel::StatusMenuModel(platform::Passkey<StatusMenuModel>) {}

void StatusMenuModel::add(MenuPart part) {
  for (std::size_t alternative = 0; alternative < menuActionCount; ++alternative) {
    if (!part.actions.handles(alternative)) continue;
    for (const MenuPart& other : parts_)
      if (other.actions.handles(alternative))
        throw std::logic_error("two parts of the status menu claim its action " + std::to_string(alternative));
  }
  // Synchronous and without dropping repeats: the status item must hear
  // every change of what the parts show.
  for (const auto& observed : part.observed) {
    if (!observed) continue;
    relays_.push_back(observed->objectWillChange().subscribe(
        [weak = weak_from_this()] {
          if (const auto model = weak.lock()) model->objectWillChange().send();
        },
        nullptr));
  }
  parts_.push_back(std::move(part));
}

StatusItemAppearance StatusMenuModel::statusItemAppearance() const {
  MenuBarState bar;
  for (const MenuPart& part : parts_)
    if (part.menuBar) part.menuBar(bar);
  std::string tooltip = bar.status == StatusLine::ok || bar.status == StatusLine::paused
                            ? bar.indicators.tooltip(bar.sourceName)
                            : MenuBuilder::statusTitle(bar.status);
  return StatusItemPresenter::appearance(bar.status, bar.showSourceLabel, bar.sourceLabel, bar.sourcePair,
                                         bar.indicators, std::move(tooltip));
}

MenuState StatusMenuModel::menuState() const {
  MenuState state;
  for (const MenuPart& part : parts_)
    if (part.fill) part.fill(state);
  return state;
}

void StatusMenuModel::perform(const MenuAction& action) {
  for (const MenuPart& part : parts_)
    if (part.actions.perform(action)) return;
  const std::size_t alternative = action.value.index();
  if (unclaimedReported_[alternative]) return;
  unclaimedReported_[alternative] = true;
  statusMenuLog().fault("no part of the status menu carries out its action {}", {platform::pub(alternative)});
}

std::size_t StatusMenuModel::claimants(const MenuAction& action) const {
  std::size_t count = 0;
  for (const MenuPart& part : parts_)
    if (part.actions.handles(action)) ++count;
  return count;
}

}  // namespace pommelbox
