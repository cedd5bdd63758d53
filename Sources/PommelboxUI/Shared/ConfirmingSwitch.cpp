/*
 * Draws a localised switch whose on state is read from the caller. Turning it off calls the setter
 * with false at once. Turning it on only raises asking_ and redraws, which puts up an alert bound
 * to asking_. The alert's confirming button calls the setter with true, and its cancel button has
 * no action.
 */
#include "PommelboxUI/Shared/ConfirmingSwitch.h"

#include <utility>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

using namespace platform::views;

ConfirmingSwitch::ConfirmingSwitch(L10n::Key label, std::function<bool()> isOn, std::function<void(bool)> set,
                                   Question question)
    : label_(label), isOn_(std::move(isOn)), set_(std::move(set)), question_(question) {}

View ConfirmingSwitch::body() {
  return Toggle(L10n::t(label_), Binding<bool>([this] { return isOn_(); },
                                               [this](bool on) {
                                                 // The setter is not called here. The switch only
                                                 // looks on if the confirming button later sets it.
                                                 if (on) {
                                                   asking_ = true;
                                                   // Without the redraw, the alert bound to asking_
                                                   // would not appear until something else rebuilt the
                                                   // view.
                                                   invalidate();
                                                   return;
                                                 }
                                                 // Turning off needs no question and goes straight to
                                                 // the caller.
                                                 set_(false);
                                               }))
      .toggleStyle(ToggleStyle::switchStyle)
      .alert(bind(asking_), Alert{L10n::t(question_.title),
                                  L10n::t(question_.message),
                                  {{L10n::t(question_.cancel), {}, ButtonRole::cancel},
                                   {L10n::t(question_.confirm), [set = set_] { set(true); }}}});
}

}  // namespace pommelbox
