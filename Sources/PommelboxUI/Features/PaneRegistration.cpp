/*
 * Keeps the registered settings panes, each id once, and answers which panes the sidebar lists and
 * which registration an id leads to.
 */
#include "PommelboxUI/Features/PaneRegistration.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace pommelbox {

PaneTable::PaneTable(std::initializer_list<PaneRegistration> registrations) {
  for (const PaneRegistration& registration : registrations) add(registration);
}

void PaneTable::add(PaneRegistration registration) {
  // Throws before the push, so a refused registration leaves the table unchanged.
  refuseRegistered(registration.pane);
  registrations_.push_back(std::move(registration));
}

void PaneTable::add(PaneTable other) {
  // All or nothing: `other` holds each of its panes once already.
  for (const PaneRegistration& registration : other.registrations_) refuseRegistered(registration.pane);
  // Moved only after every id has passed the check, so a throw above leaves this table as it was.
  std::ranges::move(other.registrations_, std::back_inserter(registrations_));
}

void PaneTable::refuseRegistered(const SettingsPane& pane) const {
  // Panes are the same pane by their ids alone.
  if (std::ranges::find(registrations_, pane, &PaneRegistration::pane) != registrations_.end())
    throw std::logic_error("the settings pane " + std::string(toRaw(pane)) + " is registered twice");
}

std::vector<SettingsPane> panesIn(const PaneTable& table) {
  std::vector<SettingsPane> panes;
  for (const PaneRegistration& registration : table)
    if (registration.make) panes.push_back(registration.pane);
  return sidebarOrder(std::move(panes));
}

std::vector<SettingsPane> panesIn(const PaneTable& table, SettingsGroup group) {
  std::vector<SettingsPane> panes = panesIn(table);
  // Filters after sorting, so the group keeps its sidebar order: with tools panes of ranks 45 and
  // 10, the 10 comes first.
  std::erase_if(panes, [group](const SettingsPane& pane) { return pane.group != group; });
  return panes;
}

const PaneRegistration* registrationOf(const PaneTable& table, const SettingsPane& pane) {
  for (const PaneRegistration& registration : table)
    if (registration.pane == pane && registration.make) return &registration;
  return nullptr;
}

std::optional<SettingsPane> paneFromRaw(const PaneTable& table, std::string_view raw) {
  // Panes are the same pane by their ids alone.
  const PaneRegistration* registration = registrationOf(table, SettingsPane{.id = raw});
  if (!registration) return std::nullopt;
  return registration->pane;
}

}  // namespace pommelbox
