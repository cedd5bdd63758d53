/*
 * Builds the Drawer settings pane. It shows a card to switch the drawer on and a card to pick its
 * trigger, with a hot-key recorder under the hot-key choice. The clipboard and file-search cards
 * follow when their objects are present. The view observes the coordinator and its settings, so a
 * change to either re-renders it. Recording a key goes through a ShortcutCaptureMonitor, whose
 * callback writes the key into the settings and keeps any refusal message to show. The monitor is
 * stopped both when the pane disappears and when the view is destroyed.
 */
#include "PommelboxUI/Drawer/DrawerPane.h"

#include <utility>
#include <vector>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Notes/ClipboardCard.h"
#include "PommelboxUI/Search/SearchCard.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ShortcutCaptureMonitor.h"
#include "PommelboxUI/Shared/ToolPaneScaffold.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

std::string triggerTitle(DrawerTriggerKind kind) {
  switch (kind) {
    case DrawerTriggerKind::topLeft: return L10n::t(Key::drawerTriggerTopLeft);
    case DrawerTriggerKind::topRight: return L10n::t(Key::drawerTriggerTopRight);
    case DrawerTriggerKind::notch: return L10n::t(Key::drawerTriggerNotch);
    case DrawerTriggerKind::hotkey: return L10n::t(Key::drawerTriggerHotkey);
  }
  // Reached only for a value outside the enumeration, in which case the title is empty.
  return {};
}

namespace {

class DrawerPaneView final : public Component {
 public:
  explicit DrawerPaneView(DrawerPaneContent content)
      : content_(std::move(content)),
        capture_(std::make_shared<ShortcutCaptureMonitor>(
            content_.monitors ? content_.monitors : std::make_shared<platform::EventMonitors>())) {
    // Observing both objects re-renders the pane when the hot key's registration or any setting
    // changes.
    observe(*content_.drawer);
    observe(*content_.drawer->settings());
  }
  // The recorder's callback refers to this pane: it must not outlive it.
  ~DrawerPaneView() override { capture_->stop(); }

  View body() override {
    const auto& settings = content_.drawer->settings();
    std::vector<View> cards{enableCard(*settings), triggerCard(*settings)};
    // The clipboard card needs all three notes objects and the search card needs both search
    // objects; if any is missing, that card is left out.
    if (content_.notes && content_.watcher && content_.clipboard) {
      cards.push_back(component<ClipboardCard>(content_.notes, content_.watcher, content_.clipboard, content_.choose));
    }
    if (content_.search && content_.searchSettings) {
      cards.push_back(component<SearchCard>(
          content_.search, content_.searchSettings,
          SearchCard::Services{content_.choose, content_.workspace, content_.now, content_.locale}));
    }
    // The handler captures the monitor by shared pointer, not the view, so it does not refer to
    // this pane.
    return ToolPaneScaffold(L10n::t(Key::tabDrawer), std::nullopt, std::move(cards)).onDisappear([capture = capture_] {
      capture->stop();
    });
  }

 private:
  View enableCard(const DrawerSettings& settings) {
    // The toggle is bound directly to the enabled setting.
    return FeatureCard(
        "tray.full"_symbol, L10n::t(Key::proFeatureDrawer), L10n::t(Key::proFeatureDrawerDesc),
        VStack(HAlign::leading, 8,
               {
                   Toggle(L10n::t(Key::drawerEnable), settings.enabled.binding()).toggleStyle(ToggleStyle::switchStyle),
                   Text(L10n::t(Key::drawerEnableDesc)).font(TextStyle::callout).foreground(Color::secondaryLabel),
               }));
  }

  View triggerCard(const DrawerSettings& settings) {
    std::vector<View> rows;
    // There is one row per trigger kind, in the order allDrawerTriggerKinds() gives, and tapping a
    // row sets that trigger.
    for (const DrawerTriggerKind kind : allDrawerTriggerKinds()) {
      const bool chosen = kind == settings.trigger();
      // The circle shows which trigger is chosen; the row says it.
      View row =
          Button(HStack(VAlign::center,
                        {
                            Image(chosen ? "largecircle.fill.circle"_symbol : "circle"_symbol).accessibilityHidden(),
                            Text(triggerTitle(kind)),
                            Spacer(),
                        })
                     .contentShape(),
                 [settings = content_.drawer->settings(), kind] { settings->setTrigger(kind); })
              .buttonStyle(PlainButtonStyle{})
              .accessibilityIdentifier("drawer.trigger." + toRaw(kind));
      // Only the chosen row carries the selected accessibility value.
      rows.push_back(chosen ? row.accessibilityValue(L10n::t(Key::selected)) : row);
    }
    // The recorder appears only under the hot-key choice, indented by 22.
    if (settings.trigger() == DrawerTriggerKind::hotkey)
      rows.push_back(hotkeyRow(settings).padding(Edges::leading, 22));
    // The whole card is disabled while the drawer is off.
    return FeatureCard("cursorarrow.motionlines"_symbol, L10n::t(Key::drawerTriggerHeader), std::nullopt,
                       VStack(HAlign::leading, 6, std::move(rows)).disabled(!settings.enabled()));
  }

  View hotkeyRow(const DrawerSettings& settings) {
    std::vector<View> items{
        HStack(VAlign::center,
               {
                   Text(capturing_ ? L10n::t(Key::shortcutPress) : L10n::shortcutName(settings.hotkey()))
                       .foreground(Color::secondaryLabel),
                   Button(L10n::t(Key::shortcutChange), [this] { begin(); }).buttonStyle(SecondaryButtonStyle{}),
                   Button(L10n::t(Key::shortcutReset),
                          [this] {
                            // Reset also clears the last refusal and re-renders at once.
                            content_.drawer->settings()->resetHotkey();
                            message_.reset();
                            invalidate();
                          })
                       .buttonStyle(SecondaryButtonStyle{}),
               }),
        Text(L10n::t(Key::drawerHotkeyHint)).font(TextStyle::callout).foreground(Color::secondaryLabel),
    };
    if (message_) items.push_back(Text(*message_).font(TextStyle::callout).foreground(Color::red));
    // This line is shown only while the drawer is on and the coordinator reports that the system
    // refused the key.
    if (settings.enabled() && !content_.drawer->hotkeyRegistered())
      items.push_back(Text(L10n::t(Key::drawerHotkeyFailed)).font(TextStyle::callout).foreground(Color::red));
    return VStack(HAlign::leading, 6, std::move(items));
  }

  void begin() {
    capturing_ = true;
    message_.reset();
    // The callback captures this, which is why the destructor stops the monitor.
    capture_->start([this](std::optional<ShortcutKey> key) {
      // The monitor is stopped before the key is handled, which ends the recording.
      capture_->stop();
      capturing_ = false;
      // Escape alone: the recording ends with nothing changed.
      if (key) {
        // The key is checked against the other holders' reserved keys and the system's shortcuts.
        // The message made from the result is kept for hotkeyRow to show.
        const ShortcutResult result =
            content_.drawer->settings()->setHotkey(*key, content_.drawer->hotkeyConflicts(), content_.systemConflict);
        message_ = hotkeyMessage(result);
      }
      invalidate();
    });
    // Re-renders so that the row shows the press prompt while recording.
    invalidate();
  }

  DrawerPaneContent content_;
  std::shared_ptr<ShortcutCaptureMonitor> capture_;
  bool capturing_ = false;
  std::optional<std::string> message_;  // the refusal of the last recording
};

}  // namespace

View DrawerPane(DrawerPaneContent content) {
  // Without a coordinator, the pane is an empty scaffold with just its title.
  if (!content.drawer) return ToolPaneScaffold(L10n::t(Key::tabDrawer), std::nullopt, {});
  return component<DrawerPaneView>(std::move(content));
}

}  // namespace pommelbox
