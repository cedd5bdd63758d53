/*
 * Builds the System pane as one observing component that reads and writes all of its state through
 * the shared controller. Each body call rebuilds a segmented picker over every keep-awake mode.
 * While a mode other than off is chosen, it also builds two checkboxes and the hint for whichever
 * case applies. The bindings capture their own copies of the controller pointer, so a control
 * keeps its controller however long the view outlives this component.
 */
#include "PommelboxUI/Pro/SystemPane.h"

#include <utility>
#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ToolPaneScaffold.h"

namespace pommelbox {

namespace {

using namespace platform::views;
using L10n::Key;

// The fallback after the switch covers a value outside the four named cases, which then shows as
// off.
Key titleKey(KeepAwakeMode mode) {
  switch (mode) {
    case KeepAwakeMode::off: return Key::keepAwakeOff;
    case KeepAwakeMode::thirtyMinutes: return Key::keepAwake30;
    case KeepAwakeMode::oneHour: return Key::keepAwake1h;
    case KeepAwakeMode::forever: return Key::keepAwakeForever;
  }
  return Key::keepAwakeOff;
}

View hint(Key key) { return Text(L10n::t(key)).font(TextStyle::callout).foreground(Color::secondaryLabel); }

class SystemPaneView final : public Component {
 public:
  // Observing the controller is what brings a redraw when its keep-awake state changes, so the
  // checkboxes come and go with the mode.
  explicit SystemPaneView(std::shared_ptr<ProController> pro) : pro_(std::move(pro)) { observe(*pro_); }

  View body() override {
    std::vector<PickerOption<KeepAwakeMode>> modes;
    // Options follow the order of allKeepAwakeModes, which is the order of the segments.
    for (const KeepAwakeMode mode : allKeepAwakeModes) modes.push_back({mode, L10n::t(titleKey(mode))});
    std::vector<View> controls{
        // Read as the card's title, which names it.
        Picker<KeepAwakeMode>(L10n::t(Key::proFeatureKeepAwake),
                              Binding<KeepAwakeMode>([pro = pro_] { return pro->keepAwakeMode(); },
                                                     [pro = pro_](KeepAwakeMode mode) { pro->setKeepAwake(mode); }),
                              std::move(modes))
            .pickerStyle(PickerStyle::segmented)
            .labelsHidden()
            .accessibilityIdentifier("keepAwake.mode"),
    };
    // While off, both checkboxes and their hints are left out; their stored values are untouched
    // and come back as they were.
    if (pro_->keepAwakeMode() != KeepAwakeMode::off) {
      controls.push_back(
          Toggle(L10n::t(Key::keepAwakeAllowDisplaySleep),
                 Binding<bool>([pro = pro_] { return pro->keepAwakeAllowsDisplaySleep(); },
                               [pro = pro_](bool allowed) { pro->setKeepAwakeAllowsDisplaySleep(allowed); }))
              .toggleStyle(ToggleStyle::checkbox));
      // The two hints speak of opposite cases: a display that may sleep, a
      // lid that may not.
      if (pro_->keepAwakeAllowsDisplaySleep()) controls.push_back(hint(Key::keepAwakeHintDisplaySleep));
      // Unlike the display hint, this one shows when the option is not allowed.
      controls.push_back(Toggle(L10n::t(Key::keepAwakeAllowLidSleep),
                                Binding<bool>([pro = pro_] { return pro->keepAwakeAllowsLidSleep(); },
                                              [pro = pro_](bool allowed) { pro->setKeepAwakeAllowsLidSleep(allowed); }))
                             .toggleStyle(ToggleStyle::checkbox));
      if (!pro_->keepAwakeAllowsLidSleep()) controls.push_back(hint(Key::keepAwakeHintLidSleep));
    }
    return ToolPaneScaffold(
        L10n::t(Key::tabSystem), std::nullopt,
        {FeatureCard("cup.and.saucer"_symbol, L10n::t(Key::proFeatureKeepAwake), L10n::t(Key::proFeatureKeepAwakeDesc),
                     VStack(HAlign::leading, 6, std::move(controls)))});
  }

 private:
  std::shared_ptr<ProController> pro_;
};

}  // namespace

// Each call makes a new component around the given controller.
View SystemPane(std::shared_ptr<ProController> pro) { return component<SystemPaneView>(std::move(pro)); }

}  // namespace pommelbox
