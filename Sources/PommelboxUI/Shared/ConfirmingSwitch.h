#pragma once
// A switch that asks before it turns on, and turns off at once: turning it
// on puts up a question whose confirming button turns it on; cancelling
// leaves it off. What it switches is the caller's; the switch keeps only
// whether the question is up.
//
//   component<ConfirmingSwitch>(Key::searchEnable, [s] { return s->enabled(); },
//                               [s](bool on) { s->setEnabled(on); }, question);
//
// Its texts are looked up each time it is drawn, as the host keeps the
// switch made first across rebuilds.
//
// Main thread only.

#include <functional>

#include "Platform/Views/Component.h"
#include "PommelboxUI/L10n/L10nKey.h"

namespace pommelbox {

class ConfirmingSwitch final : public platform::views::Component {
 public:
  // The keys of the question's texts.
  struct Question {
    L10n::Key title;
    L10n::Key message;
    L10n::Key cancel;
    L10n::Key confirm;
  };

  ConfirmingSwitch(L10n::Key label, std::function<bool()> isOn, std::function<void(bool)> set, Question question);

  platform::views::View body() override;

 private:
  L10n::Key label_;
  std::function<bool()> isOn_;
  std::function<void(bool)> set_;
  Question question_;
  bool asking_ = false;  // the question is up
};

}  // namespace pommelbox
