/*
 * Renders the hot-key card as a component that observes the shortcut controller and keeps its own
 * capturing_ and message_ state. Change starts a ShortcutCaptureMonitor whose callback stops it,
 * passes any recorded key to content_.store and keeps the resulting message. Reset and the toggle
 * call the controller directly. The monitor is stopped on disappear and in the destructor, so its
 * callback, which captures this, does not run after the card is gone.
 */
#include "PommelboxUI/Audio/AudioShortcutCard.h"

#include <optional>
#include <string>
#include <vector>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ShortcutCaptureMonitor.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

class AudioShortcutCardView final : public Component {
 public:
  // Without monitors from the caller, the recorder gets a fresh EventMonitors.
  explicit AudioShortcutCardView(AudioShortcutCardContent content)
      : content_(std::move(content)),
        capture_(std::make_shared<ShortcutCaptureMonitor>(
            content_.monitors ? content_.monitors : std::make_shared<platform::EventMonitors>())) {
    observe(*content_.shortcut);
  }
  // The recorder's callback refers to this card: it must not outlive it.
  ~AudioShortcutCardView() override { capture_->stop(); }

  View body() override {
    const AudioShortcutController& shortcut = *content_.shortcut;
    const ShortcutKey key = shortcut.hotkey();
    std::vector<View> keyRow{
        capturing_ ? Text(L10n::t(Key::shortcutPress)).foreground(Color::accentColor)
                   : Text(L10n::shortcutName(key)).foreground(Color::primary),
        Spacer(),
        Button(L10n::t(Key::shortcutChange), [this] { startCapture(); }).buttonStyle(SecondaryButtonStyle{}),
    };
    // The comparison is exact, so a right-side variant of the default still offers Reset.
    if (!sameKey(key, AudioShortcutController::defaultHotkey)) {
      keyRow.push_back(Button(L10n::t(Key::shortcutReset), [this] {
                         content_.shortcut->resetHotkey();
                         // Reset also clears the last refusal message.
                         message_.reset();
                         invalidate();
                       }).buttonStyle(SecondaryButtonStyle{}));
    }
    // The toggle's binding captures the controller's shared_ptr, not this.
    std::vector<View> rows{
        Toggle(L10n::t(Key::audioShortcutToggle),
               Binding<bool>([s = content_.shortcut] { return s->enabled(); },
                             [s = content_.shortcut](bool on) { s->setEnabled(on); }))
            .toggleStyle(ToggleStyle::checkbox)
            .accessibilityIdentifier("audioShortcut.enabled"),
        HStack(VAlign::center, std::move(keyRow)).disabled(!shortcut.enabled()),
    };
    if (message_) rows.push_back(Text(*message_).font(TextStyle::callout).foreground(Color::red));
    // The orange line needs the switch on, since registerKey clears the failure flag while the
    // switch is off.
    if (shortcut.enabled() && shortcut.registrationFailed())
      rows.push_back(Text(L10n::t(Key::audioShortcutFailed)).font(TextStyle::callout).foreground(Color::orange));
    return FeatureCard("speaker.wave.2"_symbol, L10n::t(Key::audioShortcutTitle), L10n::t(Key::audioShortcutDesc),
                       VStack(HAlign::leading, 8, std::move(rows)))
        // Runs after the host has let go of this card: it holds the recorder,
        // never the card.
        .onDisappear([capture = capture_] { capture->stop(); });
  }

 private:
  // Another key code or another modifier set: the sides count here, as the
  // stored key is what Reset would change.
  static bool sameKey(const ShortcutKey& a, const ShortcutKey& b) { return a == b; }

  void startCapture() {
    // Clears the old message and shows the prompt before listening.
    message_.reset();
    capturing_ = true;
    invalidate();
    // The callback stops the recorder first, so it handles one key. Without a store function, a
    // recorded key is dropped.
    capture_->start([this](std::optional<ShortcutKey> key) {
      capture_->stop();
      capturing_ = false;
      // Escape alone: the recording ends with nothing changed.
      if (key && content_.store) message_ = hotkeyMessage(content_.store(*key));
      invalidate();
    });
  }

  AudioShortcutCardContent content_;
  std::shared_ptr<ShortcutCaptureMonitor> capture_;
  bool capturing_ = false;
  std::optional<std::string> message_;  // the last recording's refusal
};

}  // namespace

View AudioShortcutCard(AudioShortcutCardContent content) {
  return component<AudioShortcutCardView>(std::move(content));
}

}  // namespace pommelbox
