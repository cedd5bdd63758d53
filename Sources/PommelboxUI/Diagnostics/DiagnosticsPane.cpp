/*
 * Draws the diagnostics pane from the model on each redraw. The pane observes the model, for its
 * published values and the relayed switching changes, and the feed, for recorder changes and probe
 * starts. Appearing and disappearing switch recording on and off through the model. Each section
 * reads its own values from the model or the recorder, and every button captures the model and
 * calls one of its actions.
 */
#include "PommelboxUI/Diagnostics/DiagnosticsPane.h"

#include <functional>

#include "Platform/Views/Views.h"
#include "PommelboxCore/Diagnostics/ConflictAnalyzer.h"
#include "PommelboxCore/Diagnostics/ReportBuilder.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

namespace {

// A section title in the headline text style.
views::View heading(std::string text) { return views::Text(std::move(text)).font(views::TextStyle::headline); }

}  // namespace

// Both are observed because recorder changes and probe starts are announced only through the feed,
// not through the model.
DiagnosticsPane::DiagnosticsPane(std::shared_ptr<DiagnosticsModel> model) : model_(std::move(model)) {
  observe(*model_);
  observe(*model_->feed());
}

std::string DiagnosticsPane::message(const ConflictWarning& warning) {
  // The final else takes every alternative not named above, which here is the switch-failure
  // count.
  return std::visit(
      [](const auto& w) -> std::string {
        using W = std::decay_t<decltype(w)>;
        if constexpr (std::is_same_v<W, ConflictWarning::TriggerArrivesAsOtherKey>) {
          return L10n::t(Key::diagWarnTrigger, L10n::keyName(w.expected));
        } else if constexpr (std::is_same_v<W, ConflictWarning::RepeatedTapDisabled>) {
          return L10n::t(Key::diagWarnTapDisabled, std::to_string(w.count));
        } else {
          return L10n::t(Key::diagWarnSwitchFailures, std::to_string(w.count));
        }
      },
      warning.value);
}

views::View DiagnosticsPane::body() {
  using namespace views;
  // The appear and disappear handlers hold the model weakly, so a pane that outlives its model
  // changes nothing.
  const std::weak_ptr<DiagnosticsModel> weak = model_;
  const View sections =
      VStack(HAlign::leading, 18,
             {recordingRow(), probeSection(), warningsSection(), appsSection(), eventsSection(), reportSection()})
          .frame({.maxWidth = infinity, .alignment = Alignment::leading});
  return PaneContainer(L10n::t(Key::diagTitle), L10n::t(Key::diagIntro), false, {ScrollView(sections)})
      .onAppear([weak] {
        // Appearing starts a fresh recording: the entries, the probe start and the app scan are
        // reset.
        if (const auto model = weak.lock()) model->setDiagnosticsVisible(true);
      })
      .onDisappear([weak] {
        // Disappearing stops recording but keeps what was recorded for a later report.
        if (const auto model = weak.lock()) model->setDiagnosticsVisible(false);
      });
}

views::View DiagnosticsPane::recordingRow() const {
  using namespace views;
  const auto& recorder = *model_->recorder();
  // The count is red while recording runs and grey once it has stopped.
  return HStack(VAlign::center, 12,
                {Text(L10n::t(Key::diagRecording, std::to_string(recorder.entries().size())))
                     .foreground(recorder.isRecording() ? Color::red : Color::secondaryLabel),
                 Button(L10n::t(Key::diagClear), [model = model_] {
                   model->recorder()->clear();
                 }).buttonStyle(SecondaryButtonStyle{})});
}

views::View DiagnosticsPane::probeSection() const {
  using namespace views;
  const std::optional<ModifierKey> trigger = model_->probeTrigger();
  // Without an enabled modifier-tap rule the section shows only its title and a note, and no
  // button.
  if (!trigger)
    return VStack(HAlign::leading, 6, {heading(L10n::t(Key::diagProbeTitle)), note(L10n::t(Key::diagProbeNoRule))});
  const std::string name = L10n::keyName(*trigger);
  const std::optional<ProbeResult> result = model_->probeResult();
  View verdict;
  // Comparing the optional result with a value is false when it is empty, so before any probe the
  // verdict stays an empty default View.
  if (result == ProbeResult::noSignal) {
    verdict = Text(L10n::t(Key::diagProbeWaiting, name)).foreground(Color::secondaryLabel);
  } else if (result == ProbeResult::received) {
    verdict = Text(L10n::t(Key::diagProbeReceived, name)).foreground(Color::green);
  } else if (result == ProbeResult::arrivedAsOtherKey) {
    verdict = Text(L10n::t(Key::diagProbeOther, name)).foreground(Color::orange);
  }
  return VStack(HAlign::leading, 6,
                {heading(L10n::t(Key::diagProbeTitle)),
                 HStack(VAlign::center, 10,
                        {Button(L10n::t(Key::diagProbeButton, name), [model = model_] { model->startProbe(); })
                             .buttonStyle(SecondaryButtonStyle{}),
                         verdict}),
                 result == ProbeResult::noSignal ? note(L10n::t(Key::diagProbeNoSignal)) : EmptyView()});
}

views::View DiagnosticsPane::warningsSection() const {
  using namespace views;
  const std::vector<ConflictWarning> warnings = model_->diagnosticWarnings();
  // With no warnings the whole section, heading included, is left out.
  if (warnings.empty()) return EmptyView();
  std::vector<View> rows{heading(L10n::t(Key::diagWarningsTitle))};
  for (std::size_t i = 0; i < warnings.size(); ++i)
    rows.push_back(Label(message(warnings[i]), "exclamationmark.triangle"_symbol)
                       .foreground(Color::orange)
                       .font(TextStyle::callout)
                       .id(i));
  return VStack(HAlign::leading, 6, std::move(rows));
}

views::View DiagnosticsPane::appsSection() const {
  using namespace views;
  const auto& apps = model_->detectedApps();
  View list;
  if (apps.empty()) {
    list = Text(L10n::t(Key::diagAppsNone)).foreground(Color::secondaryLabel);
  } else {
    std::string names;
    // The names are joined with ", " and no leading separator; two apps A and B give "A, B".
    for (const KnownApp& app : apps) names += (names.empty() ? "" : ", ") + app.name;
    list = Text(names);
  }
  return VStack(HAlign::leading, 4, {heading(L10n::t(Key::diagAppsTitle)), list, note(L10n::t(Key::diagAppsNote))});
}

views::View DiagnosticsPane::eventsSection() const {
  using namespace views;
  const auto& entries = model_->recorder()->entries();
  if (entries.empty())
    return VStack(HAlign::leading, 6,
                  {heading(L10n::t(Key::diagEventsTitle)),
                   Text(L10n::t(Key::diagEventsEmpty)).foreground(Color::secondaryLabel)});
  // With 45 entries, first is 15 and entries 15 to 44 are shown; with 20 entries, first is 0 and
  // all are shown.
  const std::size_t first = entries.size() > shownEvents ? entries.size() - shownEvents : 0;
  std::vector<View> lines;
  for (std::size_t i = first; i < entries.size(); ++i)
    lines.push_back(
        Text(ReportBuilder::entryText(entries[i].kind)).font(Font(TextStyle::caption).monospaced()).id(i - first));
  return VStack(
      HAlign::leading, 6,
      {heading(L10n::t(Key::diagEventsTitle)), VStack(HAlign::leading, 2, std::move(lines)).modifier(Card{12})});
}

views::View DiagnosticsPane::reportSection() const {
  using namespace views;
  // The report holds every recorded event and the pane redraws on each new
  // one: it is built only while its preview is open.
  std::function<View()> preview = [model = model_] {
    // The report is built from scratch on each call, so the preview text matches what would be
    // saved at that moment.
    return Text(model->buildReport())
        .font(Font(TextStyle::caption).monospaced())
        .textSelection(true)
        .modifier(Card{12});
  };
  std::vector<View> rows{
      DisclosureGroup(L10n::t(Key::diagPreview), std::move(preview)),
      HStack(
          VAlign::center, 10,
          {Button(L10n::t(Key::diagSave), [model = model_] { model->saveReport(); }).buttonStyle(PrimaryButtonStyle{}),
           Button(L10n::t(Key::diagMail), [model = model_] { model->composeReportMail(); })
               .buttonStyle(SecondaryButtonStyle{}),
           Button(L10n::t(Key::diagCopy), [model = model_] {
             model->copyReport();
           }).buttonStyle(SecondaryButtonStyle{})})};
  // The saved-to note appears only after a save that succeeded, and goes away after a failed one
  // or a new recording.
  if (const auto& saved = model_->lastSavedReport()) rows.push_back(note(L10n::t(Key::diagSavedTo, *saved)));
  // The copied note stays until recording next starts.
  if (model_->reportCopied()) rows.push_back(note(L10n::t(Key::diagCopied)));
  // The send hint always shows, whatever has been done.
  rows.push_back(note(L10n::t(Key::diagSendHint)));
  return VStack(HAlign::leading, 10, std::move(rows));
}

}  // namespace pommelbox
