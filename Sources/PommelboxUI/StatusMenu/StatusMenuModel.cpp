/*
 * Keeps the menu parts in a vector in the order they were added, and answers the status item from
 * them. add() checks the new part's claims against the existing parts, then relays each observed
 * object's change as this model's own announcement. The appearance and the menu snapshot are
 * rebuilt on every call: each part fills one shared state in turn. perform() sends a toggle action
 * to the row with its id and any other action to the first part that handles it. An action nobody
 * carries out is logged once by its name.
 */
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "Platform/Foundation/Log.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusItemPresenter.h"

namespace pommelbox {

namespace {

const platform::Logger& statusMenuLog() {
  // A function-local static, so the logger is built on the first call and shared after that.
  static const platform::Logger logger{"net.pommelfield.pommelbox", "statusMenu"};
  return logger;
}

// The names of the action alternatives, as a report names them.
template <std::size_t... Index>
constexpr std::array<std::string_view, menuActionCount> actionNamesOf(std::index_sequence<Index...>) {
  // Expands the index sequence over MenuAction's variant and reads each alternative's static name,
  // so actionNames[i] names the i-th alternative; add() uses it in its error message.
  return {std::variant_alternative_t<Index, decltype(MenuAction::value)>::name...};
}
constexpr auto actionNames = actionNamesOf(std::make_index_sequence<menuActionCount>());

}  // namespace

std::shared_ptr<StatusMenuModel> StatusMenuModel::create() {
  // The passkey limits construction to create(), so every model lives in a shared_ptr and
  // weak_from_this() in add() has an owner to refer to.
  return std::make_shared<StatusMenuModel>(platform::Passkey<StatusMenuModel>{});
}

StatusMenuModel::StatusMenuModel(platform::Passkey<StatusMenuModel>) {}

void StatusMenuModel::add(MenuPart part) {
  // Compares each alternative index this part handles against every part already added. The throw
  // happens before anything is changed, so a rejected part leaves the model as it was.
  for (std::size_t alternative = 0; alternative < menuActionCount; ++alternative) {
    if (!part.actions.handles(alternative)) continue;
    for (const MenuPart& other : parts_)
      if (other.actions.handles(alternative))
        throw std::logic_error("two parts of the status menu claim its action " +
                               std::string(actionNames[alternative]));
  }
  for (auto row = part.toggles.begin(); row != part.toggles.end(); ++row) {
    // An id counts as a duplicate if an added part already has it (toggle() searches parts_) or an
    // earlier row of this same part has it. For example, rows "a", "b", "a" throw at the third
    // row.
    const bool twice = toggle(row->id) != nullptr ||
                       std::any_of(part.toggles.begin(), row, [&row](const MenuToggle& t) { return t.id == row->id; });
    if (twice)
      throw std::logic_error("two parts of the status menu claim its action " +
                             name(MenuAction{MenuAction::ToggleOption{row->id}}));
  }
  // Synchronous and without dropping repeats: the status item must hear
  // every change of what the parts show.
  for (const auto& observed : part.observed) {
    if (!observed) continue;
    // The lambda captures the model weakly so the relay does not keep it alive; once the model is
    // gone the relay does nothing. The returned subscription is kept in relays_ for as long as the
    // model lives.
    relays_.push_back(observed->objectWillChange().subscribe(
        [weak = weak_from_this()] {
          if (const auto model = weak.lock()) model->objectWillChange().send();
        },
        nullptr));
  }
  // The part is moved in only after every check has passed.
  parts_.push_back(std::move(part));
}

StatusItemAppearance StatusMenuModel::statusItemAppearance() const {
  MenuBarState bar;
  for (const MenuPart& part : parts_)
    if (part.menuBar) part.menuBar(bar);
  // For ok and paused, the tooltip comes from the indicators for the source name. Every other
  // status uses MenuBuilder's title for that status.
  std::string tooltip = bar.status == StatusLine::ok || bar.status == StatusLine::paused
                            ? bar.indicators.tooltip(bar.sourceName)
                            : MenuBuilder::statusTitle(bar.status);
  return StatusItemPresenter::appearance(bar.status, bar.showSourceLabel, bar.sourceLabel, bar.sourcePair,
                                         bar.indicators, std::move(tooltip));
}

MenuState StatusMenuModel::menuState() const {
  MenuState state;
  for (const MenuPart& part : parts_) {
    if (part.fill) part.fill(state);
    for (const MenuToggle& row : part.toggles)
      state.options.push_back({row.id, row.title, row.symbol, row.rank, row.isOn && row.isOn()});
  }
  return state;
}

void StatusMenuModel::perform(const MenuAction& action) {
  if (const auto* option = action.as<MenuAction::ToggleOption>()) {
    // A toggle whose id has no row, or whose row has no toggle callback, falls through to the
    // unclaimed report below.
    if (const MenuToggle* row = toggle(option->id); row && row->toggle) {
      row->toggle();
      return;
    }
  } else {
    for (const MenuPart& part : parts_)
      if (part.actions.perform(action)) return;
  }
  const std::string named = name(action);
  // set::insert reports false for a name already present, so each unclaimed action is logged only
  // once per model.
  if (!unclaimedReported_.insert(named).second) return;
  statusMenuLog().fault("no part of the status menu carries out its action {}", {platform::pub(named)});
}

std::size_t StatusMenuModel::claimants(const MenuAction& action) const {
  std::size_t count = 0;
  for (const MenuPart& part : parts_) {
    if (const auto* option = action.as<MenuAction::ToggleOption>()) {
      // A toggle action counts every row with its id across the parts; any other action counts the
      // parts that handle it.
      count += static_cast<std::size_t>(std::count_if(part.toggles.begin(), part.toggles.end(),
                                                      [option](const MenuToggle& t) { return t.id == option->id; }));
    } else if (part.actions.handles(action)) {
      ++count;
    }
  }
  return count;
}

// Returns the first row with that id in the order the parts were added.
const MenuToggle* StatusMenuModel::toggle(const std::string& id) const {
  for (const MenuPart& part : parts_)
    for (const MenuToggle& row : part.toggles)
      if (row.id == id) return &row;
  return nullptr;
}

}  // namespace pommelbox
