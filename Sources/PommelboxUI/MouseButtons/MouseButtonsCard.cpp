/*
 * Builds the Mouse Buttons settings card: a checkbox bound to the shared setting, plus, while the
 * setting reports that Accessibility access is needed, a red notice and privacy-pane buttons.
 */
#include "PommelboxUI/MouseButtons/MouseButtonsCard.h"

#include <utility>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/MouseButtons/MouseButtonsSetting.h"
#include "PommelboxUI/Shared/FeatureCard.h"

namespace pommelbox {

namespace {

using namespace platform::views;
using L10n::Key;

class MouseButtonsCardView final : public Component {
 public:
  MouseButtonsCardView(std::shared_ptr<MouseButtonsSetting> setting, PrivacyPanes privacyPanes)
      : setting_(std::move(setting)), privacyPanes_(std::move(privacyPanes)) {
    observe(*setting_);
  }

  View body() override {
    std::vector<View> controls{
        Toggle(L10n::t(Key::mouseButtonsToggle),
               Binding<bool>([s = setting_] { return s->enabled(); }, [s = setting_](bool on) { s->setEnabled(on); }))
            .toggleStyle(ToggleStyle::checkbox)};
    // The notice and the buttons are added only while the setting needs Accessibility access;
    // otherwise the card holds the checkbox alone.
    if (setting_->needsAccessibility()) {
      // Red, as the Pointer pane's own notices.
      controls.push_back(
          Text(L10n::t(Key::mouseButtonsNeedsAccessibility)).font(TextStyle::callout).foreground(Color::red));
      controls.push_back(HStack(VAlign::center, privacyPaneButtons(privacyPanes_)));
    }
    return FeatureCard("computermouse"_symbol, L10n::t(Key::mouseButtonsTitle), L10n::t(Key::mouseButtonsDesc),
                       VStack(HAlign::leading, 8, std::move(controls)));
  }

 private:
  std::shared_ptr<MouseButtonsSetting> setting_;
  PrivacyPanes privacyPanes_;
};

}  // namespace

// The view type stays in the anonymous namespace; callers get only the View that component builds
// from it.
View MouseButtonsCard(std::shared_ptr<MouseButtonsSetting> setting, PrivacyPanes privacyPanes) {
  return component<MouseButtonsCardView>(std::move(setting), std::move(privacyPanes));
}

}  // namespace pommelbox
