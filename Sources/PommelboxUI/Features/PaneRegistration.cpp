#include "PommelboxUI/Features/PaneRegistration.h"

namespace pommelbox {

std::vector<SettingsPane> panesIn(const PaneTable& table) {
  std::vector<SettingsPane> panes;
  for (const PaneRegistration& registration : table)
    if (registrationOf(table, registration.pane) == &registration) panes.push_back(registration.pane);
  return sidebarOrder(std::move(panes));
}

std::vector<SettingsPane> panesIn(const PaneTable& table, SettingsGroup group) {
  std::vector<SettingsPane> panes = panesIn(table);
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
