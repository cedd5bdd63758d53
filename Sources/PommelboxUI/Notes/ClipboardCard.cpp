/*
 * Builds the clipboard settings card from the shared notes settings, the watcher and the clipboard
 * model, and observes the settings and the watcher so that a change in either rebuilds body().
 * Every control binds to or calls into those objects. The excluded-app list grows through an
 * injected chooser that runs the open panel.
 */
#include "PommelboxUI/Notes/ClipboardCard.h"

#include <utility>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "PommelboxUI/Shared/ConfirmingSwitch.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

ClipboardCard::ClipboardCard(std::shared_ptr<NotesSettings> settings, std::shared_ptr<ClipboardWatcher> watcher,
                             std::shared_ptr<ClipboardViewModel> clipboard, Chooser choose)
    : settings_(std::move(settings)),
      watcher_(std::move(watcher)),
      clipboard_(std::move(clipboard)),
      choose_(std::move(choose)) {
  // Both are observed so the disabled state and the denied warning are re-read whenever either
  // publishes a change.
  observe(*settings_);
  observe(*watcher_);
}

void ClipboardCard::chooseApp() {
  // Without a chooser the Add button does nothing.
  if (!choose_) return;
  const auto chosen = choose_({.canChooseFiles = true,
                               .canChooseDirectories = false,
                               .allowsMultipleSelection = false,
                               .allowedContentTypes = {platform::OpenPanel::applicationType},
                               .directory = "/Applications"});
  // A cancelled panel returns no paths; only the first path is read, since multiple selection is
  // off.
  if (chosen.empty()) return;
  const auto identifier =
      platform::bundle::text(platform::bundle::infoDictionary(chosen.front()), "CFBundleIdentifier");
  // A bundle whose info dictionary lacks CFBundleIdentifier adds nothing.
  if (identifier) settings_->addExcludedApp(*identifier);
}

View ClipboardCard::excludedApps() {
  // The row and Reset closures capture this shared-pointer copy, not the card; only the Add button
  // captures `this` to reach chooseApp().
  const auto settings = settings_;
  return VStack(
      HAlign::leading, 4,
      {
          Text(L10n::t(Key::notesExcludedApps)).fontWeight(FontWeight::semibold),
          ForEach(
              settings->excludedApps.get(), [](const std::string& id) { return id; },
              [settings](const std::string& id) {
                // The identifier is both the row's ForEach key and the value Remove hands back to
                // the settings.
                return HStack(
                    VAlign::center,
                    {
                        Text(id).font(TextStyle::caption).lineLimit(1).truncationMode(TruncationMode::middle),
                        Spacer(),
                        Button(L10n::t(Key::searchRemove), [settings, id] { settings->removeExcludedApp(id); })
                            .buttonStyle(SecondaryButtonStyle{}),
                    });
              }),
          HStack(VAlign::center,
                 {
                     Button(L10n::t(Key::notesExcludedAppsAdd), [this] { chooseApp(); })
                         .buttonStyle(SecondaryButtonStyle{}),
                     Button(L10n::t(Key::notesExcludedAppsReset), [settings] { settings->resetExcludedApps(); })
                         .buttonStyle(SecondaryButtonStyle{}),
                 }),
      });
}

View ClipboardCard::body() {
  const auto settings = settings_;
  // Read once per render: it disables every control below the switch and gates the denied warning.
  const bool enabled = settings->clipboardEnabled.get();
  std::vector<PickerOption<int>> retention;
  // Options are rebuilt on each render from the fixed choices; a value of 7 would be labelled with
  // the localized days text filled with "7".
  for (const int days : NotesChoices::retentionDays)
    retention.push_back({days, L10n::t(Key::notesRetentionDays, std::to_string(days))});
  std::vector<PickerOption<int>> counts;
  // Counts are labelled by their bare number.
  for (const int count : NotesChoices::maxCounts) counts.push_back({count, std::to_string(count)});
  const auto clipboard = clipboard_;

  // The switch carries a confirmation question (title, body, cancel and confirm keys) and calls
  // setClipboardEnabled with the chosen state; the group below stays visible but disabled while
  // recording is off.
  std::vector<View> controls{
      component<ConfirmingSwitch>(
          Key::notesClipboardEnable, [settings] { return settings->clipboardEnabled.get(); },
          [settings](bool on) { settings->setClipboardEnabled(on); },
          ConfirmingSwitch::Question{Key::notesClipboardConfirmTitle, Key::notesClipboardConfirmBody,
                                     Key::searchEnableConfirmCancel, Key::notesClipboardConfirmButton}),
      VStack(HAlign::leading, 10,
             {
                 Toggle(L10n::t(Key::notesClipboardPause), settings->clipboardPaused.binding())
                     .toggleStyle(ToggleStyle::checkbox),
                 Picker(L10n::t(Key::notesRetention), settings->retentionDays.binding(), std::move(retention)),
                 Picker(L10n::t(Key::notesMaxCount), settings->maxCount.binding(), std::move(counts)),
                 excludedApps(),
                 HStack(VAlign::center,
                        {
                            Button(L10n::t(Key::notesClearKeepPinned), [clipboard] { clipboard->clear(true); })
                                .buttonStyle(SecondaryButtonStyle{}),
                            Button(L10n::t(Key::notesClearAll), [clipboard] { clipboard->clear(false); })
                                .buttonStyle(SecondaryButtonStyle{}),
                        }),
             })
          .disabled(!enabled),
  };
  // The warning is added only while the switch is on; with it off, a denied access shows nothing
  // on this card.
  if (enabled && watcher_->access() == ClipboardAccess::denied)
    controls.push_back(Text(L10n::t(Key::notesAccessDenied)).font(TextStyle::callout).foreground(Color::red));

  return FeatureCard("doc.on.clipboard"_symbol, L10n::t(Key::notesClipboardCardTitle),
                     L10n::t(Key::notesClipboardCardDesc), VStack(HAlign::leading, 10, std::move(controls)));
}

}  // namespace pommelbox
