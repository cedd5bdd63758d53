#pragma once
// The status menu's model: the parts the modules add (MenuPart.h), kept in
// the order added, and what the status item asks of them: the menu-bar
// button's appearance, a fresh snapshot of the menu each time it opens,
// and the carrying out of a chosen row by the one part that claims its
// action. Made once for the app (FeatureServices), before the modules that
// add to it.
//
// Its change announcements are those of the objects the parts observe,
// relayed synchronously and each time, so that whatever observes the
// status menu alone (the status item) refreshes when one of them changes.
//
// An action that no part claims is a fault of the app's assembly: perform()
// logs it by its name (name(MenuAction)), once per action, and does nothing
// more. A toggle row's action is claimed by the part that adds the row.
//
// Main thread only; nothing is locked. The relays hold the model weakly.

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/StatusMenu/MenuAction.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/MenuState.h"
#include "PommelboxUI/StatusMenu/StatusItemAppearance.h"

namespace pommelbox {

class StatusMenuModel final : public platform::ObservableObject, public std::enable_shared_from_this<StatusMenuModel> {
 public:
  static std::shared_ptr<StatusMenuModel> create();
  explicit StatusMenuModel(platform::Passkey<StatusMenuModel>);

  // Adds `part` after the parts added so far and relays the announcements
  // of the objects it observes. A part that claims an action another part
  // claims already, or adds a toggle row of an id already added, throws
  // std::logic_error naming the action, and is not added.
  void add(MenuPart part);

  // The button's symbol or pill, its marks and its tooltip, from what the
  // parts show of it now.
  StatusItemAppearance statusItemAppearance() const;
  // A fresh snapshot of the menu, filled in by every part now, with the
  // toggle rows each part adds.
  MenuState menuState() const;
  // Carries out a chosen row through the part that claims its action.
  void perform(const MenuAction& action);
  // How many parts claim `action`: one in an app assembled right.
  std::size_t claimants(const MenuAction& action) const;

 private:
  // The toggle row of that id; null when no part adds one.
  const MenuToggle* toggle(const std::string& id) const;

  std::vector<MenuPart> parts_;
  std::vector<platform::Subscription> relays_;
  std::set<std::string> unclaimedReported_;  // by name
};

}  // namespace pommelbox
