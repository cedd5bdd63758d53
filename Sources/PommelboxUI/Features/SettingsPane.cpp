/*
 * Turns panes and groups into their ids and looked-up titles, orders panes for the sidebar, and
 * sets the selected pane so that a repeated choice still reaches observers.
 */
#include "PommelboxUI/Features/SettingsPane.h"

#include <algorithm>

#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

std::string_view toRaw(const SettingsPane& pane) { return pane.id; }

std::string title(const SettingsPane& pane) { return L10n::t(pane.title); }

std::string title(SettingsGroup group) {
  using L10n::Key;
  switch (group) {
    case SettingsGroup::basic: return L10n::t(Key::groupBasic);
    case SettingsGroup::tools: return L10n::t(Key::groupTools);
    case SettingsGroup::support: return L10n::t(Key::groupSupport);
  }
  // Reached only by a value outside the three enumerators; its title is then the empty text.
  return {};
}

std::vector<SettingsPane> sidebarOrder(std::vector<SettingsPane> panes) {
  // The sort is stable, so panes of one group and one rank keep their input order. Groups come
  // basic, then tools, then support, as the enumerators are declared.
  std::stable_sort(panes.begin(), panes.end(), [](const SettingsPane& a, const SettingsPane& b) {
    if (a.group != b.group) return a.group < b.group;
    return a.rank < b.rank;
  });
  return panes;
}

void SettingsNavigation::setPane(SettingsPane pane) {
  // Compared before the set, since after the set the two are always equal.
  const bool same = pane_.get() == pane;
  pane_.set(pane);
  // Published keeps quiet about an equal value; a repeated choice is news.
  if (same) objectWillChange().send();
}

}  // namespace pommelbox
