/*
 * Builds the Keyboard pane's function-key card as a component that observes a FunctionKeysSetting,
 * so changes to the setting reach the view. The checkbox binds directly to the setting's standard
 * and set. The callouts under it follow the setting's available and failed flags.
 */
#include "PommelboxUI/FunctionKeys/FunctionKeysCard.h"

#include <utility>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeatureCard.h"

namespace pommelbox {

namespace {

using namespace platform::views;
using L10n::Key;

View callout(Key key, Color color) { return Text(L10n::t(key)).font(TextStyle::callout).foreground(color); }

class FunctionKeysCardView final : public Component {
 public:
  explicit FunctionKeysCardView(std::shared_ptr<FunctionKeysSetting> setting) : setting_(std::move(setting)) {
    observe(*setting_);
  }

  View body() override {
    std::vector<View> controls{
        Toggle(L10n::t(Key::fnKeysToggle), Binding<bool>([s = setting_] { return s->standard(); },
                                                         [s = setting_](bool standard) { s->set(standard); }))
            .toggleStyle(ToggleStyle::checkbox)
            .disabled(!setting_->available())
            .accessibilityIdentifier("functionKeys.standard"),
    };
    // Both callouts can show at once, because an unreadable mode and a failed set are tracked by
    // separate flags; the model note always comes last.
    if (!setting_->available()) controls.push_back(callout(Key::fnKeysUnavailable, Color::secondaryLabel));
    if (setting_->failed()) controls.push_back(callout(Key::fnKeysFailed, Color::orange));
    controls.push_back(callout(Key::keyboardModelNote, Color::secondaryLabel));
    return FeatureCard("keyboard"_symbol, L10n::t(Key::fnKeysTitle), L10n::t(Key::fnKeysDesc),
                       VStack(HAlign::leading, 8, std::move(controls)))
        .onAppear([weak = std::weak_ptr<FunctionKeysSetting>(setting_)] {
          // The appear handler holds the setting weakly so the view does not keep it alive. Each
          // appearance reads the mode again, which also clears a failure from an earlier set.
          if (const auto setting = weak.lock()) setting->refresh();
        });
  }

 private:
  std::shared_ptr<FunctionKeysSetting> setting_;
};

}  // namespace

View FunctionKeysCard(std::shared_ptr<FunctionKeysSetting> setting) {
  return component<FunctionKeysCardView>(std::move(setting));
}

}  // namespace pommelbox
