/*
 * Builds the shortcut remap card: one row per remappable shortcut that shows its current output,
 * then a reset-all button, then the presets list with a name field. Every output and preset lives
 * in the Windows keys controller, which the card observes, so any change the controller publishes
 * rebuilds the card. Recording goes through the capture monitor. startCapture marks the row and
 * starts the monitor. The monitor's callback offers the key to the controller and then calls
 * endCapture. Changes to the card's own fields are followed by invalidate(), because the
 * controller does not publish them.
 */
#include "PommelboxUI/WindowsKeys/ShortcutRemapCard.h"

#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxCore/Storage/TextRules.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ShortcutCaptureMonitor.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

ShortcutRemapCard::ShortcutRemapCard(std::shared_ptr<WindowsKeysController> windowsKeys,
                                     std::shared_ptr<platform::EventMonitors> monitors)
    : windowsKeys_(std::move(windowsKeys)), capture_(std::make_shared<ShortcutCaptureMonitor>(std::move(monitors))) {
  // The controller forwards changes to outputs and presets as its own change, so this observation
  // also covers edits made from the remap buttons.
  observe(*windowsKeys_);
}

// The recorder's callback refers to this card: it must not outlive it.
ShortcutRemapCard::~ShortcutRemapCard() { capture_->stop(); }

std::string ShortcutRemapCard::rowIdentifier(WindowsShortcut shortcut) {
  // For a shortcut whose raw name is R, the row is "remap.R" and its buttons are "remap.R.change"
  // and "remap.R.reset".
  return "remap." + std::string(toRaw(shortcut));
}
std::string ShortcutRemapCard::changeIdentifier(WindowsShortcut shortcut) {
  return rowIdentifier(shortcut) + ".change";
}
std::string ShortcutRemapCard::resetIdentifier(WindowsShortcut shortcut) { return rowIdentifier(shortcut) + ".reset"; }

View ShortcutRemapCard::body() {
  std::vector<View> controls;
  for (const WindowsShortcut shortcut : remappableWindowsShortcuts) controls.push_back(row(shortcut));
  if (!windowsKeys_->customOutputs().empty()) {
    // Shown only while at least one custom output exists. The closure holds the controller, not
    // the card.
    controls.push_back(Button(L10n::t(Key::remapResetAll), [keys = windowsKeys_] {
                         keys->resetCustomOutputs();
                       }).buttonStyle(SecondaryButtonStyle{}));
  }
  controls.push_back(Divider());
  controls.push_back(presets());
  return FeatureCard("arrow.triangle.swap"_symbol, L10n::t(Key::remapTitle), L10n::t(Key::remapDesc),
                     VStack(HAlign::leading, defaultSpacing, std::move(controls)))
      // The card may be gone by the time this runs: it only ends the
      // recording, and the card's own state goes with the card.
      .onDisappear([capture = capture_] { capture->stop(); });
}

View ShortcutRemapCard::row(WindowsShortcut shortcut) {
  const auto& outputs = windowsKeys_->customOutputs();
  const auto custom = outputs.find(shortcut);
  View output;
  // The recording prompt wins over a custom output, so the row being recorded shows the prompt
  // even when it has a custom output.
  if (capturing_ == shortcut) {
    output = Text(L10n::t(Key::shortcutPress)).foreground(Color::accentColor);
  } else if (custom != outputs.end()) {
    output = Text(L10n::compactShortcutName(custom->second)).fontWeight(FontWeight::semibold).monospacedDigit();
  } else {
    // The default output is dereferenced without a check, so every shortcut in
    // remappableWindowsShortcuts is expected to have one.
    output = Text(L10n::compactShortcutName(*defaultOutput(shortcut))).monospacedDigit();
  }
  std::vector<View> items{
      Text(L10n::shortcutName(shortcut)).frame({.width = 190, .alignment = Alignment::leading}),
      Image("arrow.right"_symbol).foreground(Color::secondaryLabel).accessibilityHidden(),
      output,
  };
  // The refusal note stays until startCapture clears rejected_, which happens on the next
  // recording on any row.
  if (rejected_ == shortcut) {
    items.push_back(Text(L10n::t(Key::shortcutNotAllowed)).font(TextStyle::caption).foreground(Color::red));
  }
  items.push_back(Spacer());
  items.push_back(Button(L10n::t(Key::shortcutChange), [this, shortcut] { startCapture(shortcut); })
                      .buttonStyle(SecondaryButtonStyle{})
                      .accessibilityIdentifier(changeIdentifier(shortcut)));
  // Reset appears only for a row with a custom output. Passing no key makes the controller erase
  // the entry, and the returned flag is not needed here.
  if (custom != outputs.end()) {
    items.push_back(Button(L10n::t(Key::shortcutReset),
                           [keys = windowsKeys_, shortcut] { (void)keys->setCustomOutput(std::nullopt, shortcut); })
                        .buttonStyle(SecondaryButtonStyle{})
                        .accessibilityIdentifier(resetIdentifier(shortcut)));
  }
  return HStack(VAlign::center, std::move(items)).accessibilityIdentifier(rowIdentifier(shortcut));
}

View ShortcutRemapCard::presets() {
  std::vector<View> rows{Text(L10n::t(Key::remapPresetsHeader)).fontWeight(FontWeight::medium)};
  // Rows are keyed by preset id. Saving under an existing name keeps that preset's id, so its row
  // stays in place.
  rows.push_back(ForEach(
      windowsKeys_->remapPresets(), [](const ShortcutRemapPreset& p) { return p.id.string(); },
      [keys = windowsKeys_](const ShortcutRemapPreset& p) {
        // The count is widened to the integer type the plural-aware localisation takes.
        const auto count = static_cast<std::int64_t>(p.outputs.size());
        return HStack(
            VAlign::center,
            {
                Text(p.name),
                Text(L10n::t(Key::remapPresetCount, count)).font(TextStyle::caption).foreground(Color::secondaryLabel),
                Spacer(),
                Button(L10n::t(Key::remapPresetLoad), [keys, id = p.id] { keys->loadPreset(id); })
                    .buttonStyle(SecondaryButtonStyle{}),
                Button(L10n::t(Key::audioProfileRemove), [keys, id = p.id] { keys->deletePreset(id); })
                    .buttonStyle(SecondaryButtonStyle{}),
            });
      }));
  // Whitespace-only names disable Save. savePreset also trims newlines and ignores a blank name on
  // its own.
  const bool blank = text_rules::trimmingWhitespace(presetName_).empty();
  rows.push_back(HStack(VAlign::center, {
                                            TextField(L10n::t(Key::remapPresetNamePlaceholder), bind(presetName_)),
                                            Button(L10n::t(Key::remapPresetSave),
                                                   [this] {
                                                     windowsKeys_->savePreset(presetName_);
                                                     // The field is cleared after saving. presetName_ is
                                                     // card state, so invalidate() is what redraws the
                                                     // emptied field.
                                                     presetName_.clear();
                                                     invalidate();
                                                   })
                                                .buttonStyle(SecondaryButtonStyle{})
                                                .disabled(blank),
                                        }));
  return VStack(HAlign::leading, 8, std::move(rows));
}

void ShortcutRemapCard::startCapture(WindowsShortcut shortcut) {
  // A new recording clears the previous refusal mark, so at most one row shows the note.
  rejected_.reset();
  capturing_ = shortcut;
  // Starting replaces a recording in progress on another row, which ends
  // without a result.
  capture_->start([this, shortcut](std::optional<ShortcutKey> key) {
    // No key (Escape) changes nothing. A key the controller refuses leaves the output as it was
    // and marks this row.
    if (key && !windowsKeys_->setCustomOutput(*key, shortcut)) rejected_ = shortcut;
    // The recording ends after every result, accepted, refused or cancelled.
    endCapture();
  });
  // Redraws so the row shows the recording prompt at once.
  invalidate();
}

void ShortcutRemapCard::endCapture() {
  // Stopping the monitor here is what ends a recording from its own callback as well as from
  // outside.
  capture_->stop();
  capturing_.reset();
  invalidate();
}

}  // namespace pommelbox
