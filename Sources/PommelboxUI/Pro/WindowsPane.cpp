/*
 * Builds the Windows pane from two components: an outer card view and the hot-key rows it embeds
 * through WindowShortcutRows. A recording runs like this: Change calls begin, which marks the row
 * and starts the capture monitor. The monitor's callback stops it, unmarks the row, and turns the
 * controller's answer to the new key into the refusal message. Reset goes straight to the
 * controller and clears only the message. The capture is also stopped when the rows disappear or
 * are destroyed, because its callback holds a raw `this`.
 */
#include "PommelboxUI/Pro/WindowsPane.h"

#include <optional>
#include <utility>
#include <vector>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ShortcutCaptureMonitor.h"
#include "PommelboxUI/Shared/ShortcutResult.h"
#include "PommelboxUI/Shared/ToolPaneScaffold.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

namespace {

using namespace platform::views;
using L10n::Key;

// The slider's bounds, the same range the stored dim level is kept within.
constexpr double focusDimMinimum = 0.1;
constexpr double focusDimMaximum = 0.8;

class ShortcutRowsView final : public Component {
 public:
  ShortcutRowsView(std::shared_ptr<ProController> pro, std::shared_ptr<platform::EventMonitors> monitors)
      : pro_(std::move(pro)),
        capture_(std::make_shared<ShortcutCaptureMonitor>(monitors ? std::move(monitors)
                                                                   : std::make_shared<platform::EventMonitors>())) {
    observe(*pro_);
  }
  // The recorder's callback refers to these rows: it must not outlive them.
  ~ShortcutRowsView() override { capture_->stop(); }

  View body() override {
    std::vector<View> items;
    // Each row is tagged with its action's raw name, in the order of allWindowActions.
    for (const WindowAction action : allWindowActions) items.push_back(row(action).id(std::string(toRaw(action))));
    // The refusal comes before the controller's own notice, and in red rather than grey.
    if (message_) items.push_back(Text(*message_).font(TextStyle::callout).foreground(Color::red));
    if (pro_->windowNotice())
      items.push_back(Text(*pro_->windowNotice()).font(TextStyle::callout).foreground(Color::secondaryLabel));
    // Captures the shared monitor, not `this`, so stopping works even once the rows are gone.
    return VStack(HAlign::leading, 6, std::move(items)).onDisappear([capture = capture_] { capture->stop(); });
  }

 private:
  View row(WindowAction action) {
    // The row being recorded shows the press prompt in place of its current hot key.
    const std::string shown =
        capturing_ == action ? L10n::t(Key::shortcutPress) : L10n::shortcutName(pro_->windowShortcut(action));
    return HStack(
        VAlign::center,
        {
            Text(MenuBuilder::windowTitle(action)),
            Spacer(),
            Text(shown).foreground(Color::secondaryLabel).accessibilityIdentifier(windowShortcutIdentifier(action)),
            Button(L10n::t(Key::shortcutChange), [this, action] { begin(action); })
                .buttonStyle(SecondaryButtonStyle{})
                .accessibilityIdentifier(windowShortcutChangeIdentifier(action)),
            Button(L10n::t(Key::shortcutReset),
                   [this, action] {
                     pro_->resetWindowShortcut(action);
                     // Clears the refusal but not capturing_, so a recording in progress on any
                     // row keeps running.
                     message_.reset();
                     invalidate();
                   })
                .buttonStyle(SecondaryButtonStyle{})
                .accessibilityIdentifier(windowShortcutResetIdentifier(action)),
        });
  }

  void begin(WindowAction action) {
    // Starting again on another row just moves the mark and clears the old refusal.
    capturing_ = action;
    message_.reset();
    capture_->start([this, action](std::optional<ShortcutKey> key) {
      // The recording ends at the first key handed over, before the row is unmarked and the answer
      // is shown.
      capture_->stop();
      capturing_.reset();
      // Escape alone: the recording ends with nothing changed.
      if (key) message_ = hotkeyMessage(pro_->setWindowShortcut(*key, action));
      invalidate();
    });
    // Redraws at once so the row shows the prompt before any key arrives.
    invalidate();
  }

  std::shared_ptr<ProController> pro_;
  std::shared_ptr<ShortcutCaptureMonitor> capture_;
  std::optional<WindowAction> capturing_;  // the row recording a new hot key
  std::optional<std::string> message_;     // the refusal of the last recording
};

class WindowsPaneView final : public Component {
 public:
  WindowsPaneView(std::shared_ptr<ProController> pro, std::shared_ptr<platform::EventMonitors> monitors)
      : pro_(std::move(pro)), monitors_(std::move(monitors)) {
    observe(*pro_);
  }

  View body() override {
    return ToolPaneScaffold(L10n::t(Key::tabWindows), std::nullopt,
                            {
                                FeatureCard("rectangle.split.2x1"_symbol, L10n::t(Key::proFeatureWindows),
                                            L10n::t(Key::proFeatureWindowsDesc), WindowShortcutRows(pro_, monitors_)),
                                FeatureCard("circle.lefthalf.filled"_symbol, L10n::t(Key::proFeatureFocus),
                                            L10n::t(Key::proFeatureFocusDesc), focusControls()),
                            });
  }

 private:
  View focusControls() {
    // A local copy, so the bindings hold the controller itself rather than `this`.
    const auto pro = pro_;
    std::vector<View> controls{
        Toggle(L10n::t(Key::menuFocusToggle),
               Binding<bool>([pro] { return pro->focusEnabled(); }, [pro](bool on) { pro->setFocus(on); }))
            .toggleStyle(ToggleStyle::switchStyle),
        HStack(VAlign::center,
               {
                   Text(L10n::t(Key::focusStrength)),
                   Slider(Binding<double>([pro] { return pro->focusDim(); },
                                          [pro](double level) { pro->setFocusDim(level); }),
                          focusDimMinimum, focusDimMaximum)
                       .accessibilityLabel(L10n::t(Key::focusStrength))
                       .accessibilityIdentifier("focus.strength"),
               }),
        // The controller registers the focus toggle from the same constant,
        // so the hint names the hot key in force.
        Text(L10n::t(Key::focusShortcutHint, L10n::shortcutName(ProController::defaultFocusShortcut)))
            .font(TextStyle::callout)
            .foreground(Color::secondaryLabel),
    };
    // A focus notice is shown in red under the hint; without one the card ends at the hint.
    if (pro_->focusNotice())
      controls.push_back(Text(*pro_->focusNotice()).font(TextStyle::callout).foreground(Color::red));
    return VStack(HAlign::leading, 6, std::move(controls));
  }

  std::shared_ptr<ProController> pro_;
  std::shared_ptr<platform::EventMonitors> monitors_;
};

}  // namespace

// For an action whose raw name is R, these give windowShortcut.R, windowShortcut.R.change and
// windowShortcut.R.reset.
std::string windowShortcutIdentifier(WindowAction action) { return "windowShortcut." + std::string(toRaw(action)); }
std::string windowShortcutChangeIdentifier(WindowAction action) { return windowShortcutIdentifier(action) + ".change"; }
std::string windowShortcutResetIdentifier(WindowAction action) { return windowShortcutIdentifier(action) + ".reset"; }

View WindowsPane(std::shared_ptr<ProController> pro, std::shared_ptr<platform::EventMonitors> monitors) {
  return component<WindowsPaneView>(std::move(pro), std::move(monitors));
}

// A component of its own, so the rows can sit in any view with their recording state.
View WindowShortcutRows(std::shared_ptr<ProController> pro, std::shared_ptr<platform::EventMonitors> monitors) {
  return component<ShortcutRowsView>(std::move(pro), std::move(monitors));
}

}  // namespace pommelbox
