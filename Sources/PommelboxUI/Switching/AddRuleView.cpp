/*
 * Builds the add-rule sheet from its own fields. Each body pass re-reads the model's sources,
 * validates the candidate rule and lays out the trigger chip, the capture button and its hint, the
 * two pickers, the messages and the Cancel/Add row. startCapture arms the engine's modifier
 * capture, the shortcut monitor and a time-out. Every way out of a capture goes through
 * endCapture, which stops the monitor, clears isCapturing_ and redraws. Callbacks that may run
 * later hold the view weakly through weak_from_this, so the view must be owned by a shared_ptr.
 */
#include "PommelboxUI/Switching/AddRuleView.h"

#include <algorithm>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/ShortcutCaptureMonitor.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Switching/SourceSuggester.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

// Maps each kind of rule issue to its message key. std::visit needs the visitor to accept every
// alternative of the variant, so a new issue kind will not compile until it has a key here.
Key issueKey(const RuleIssue& issue) {
  struct Visitor {
    Key operator()(const RuleIssue::DuplicateTrigger&) const { return Key::issueDuplicate; }
    Key operator()(const RuleIssue::DisallowedTrigger&) const { return Key::issueDisallowedTrigger; }
    Key operator()(const RuleIssue::DisallowedShortcut&) const { return Key::issueDisallowedShortcut; }
    Key operator()(const RuleIssue::SameSource&) const { return Key::issueSameSource; }
    Key operator()(const RuleIssue::EmptySourceId&) const { return Key::issueEmptySource; }
  };
  return std::visit(Visitor{}, issue.value);
}

}  // namespace

// make_shared reads model_, which is already set because model_ is declared before captureMonitor_
// and members are initialised in declaration order.
AddRuleView::AddRuleView(std::shared_ptr<SwitchingModel> model, std::function<void()> onClose,
                         std::optional<Trigger> initialTrigger)
    : model_(std::move(model)),
      onClose_(std::move(onClose)),
      trigger_(initialTrigger),
      captureMonitor_(std::make_shared<ShortcutCaptureMonitor>(model_->eventMonitors())) {
  observe(*model_);
}

// The recorder's callback refers to this sheet: it must not outlive it.
AddRuleView::~AddRuleView() { captureMonitor_->stop(); }

// Resolves a picker's stored id against the sources the model lists now. No id, or an id no longer
// listed, gives none, so a source that vanished after being picked counts as unpicked and keeps
// Add disabled.
std::optional<InputSourceInfo> AddRuleView::selected(const std::optional<std::string>& id) const {
  if (!id) return std::nullopt;
  const auto sources = model_->selectableSources();
  const auto it = std::find_if(sources.begin(), sources.end(), [&](const InputSourceInfo& s) { return s.id == *id; });
  if (it == sources.end()) return std::nullopt;
  return *it;
}

// If the trigger or either source is missing, this returns no messages and canAdd false, so no
// issue shows yet but Add stays off. Otherwise two preview issues, for example, give two messages
// in the model's order and canAdd false.
AddRuleView::Validation AddRuleView::validate() const {
  Validation validation;
  const auto a = selected(sourceAID_);
  const auto b = selected(sourceBID_);
  if (!trigger_ || !a || !b) return validation;
  for (const RuleIssue& issue : model_->previewIssues(*trigger_, *a, *b))
    validation.issueMessages.push_back(L10n::t(issueKey(issue)));
  validation.canAdd = validation.issueMessages.empty();
  return validation;
}

// Only a trigger with a shortcut key gets warnings; any other trigger gives none. Warnings never
// touch canAdd.
std::vector<std::string> AddRuleView::warningMessages() const {
  std::vector<std::string> messages;
  const ShortcutKey* shortcut = trigger_ ? trigger_->shortcutKey() : nullptr;
  if (shortcut == nullptr) return messages;
  // The accessibility note does not stop the conflict check below, so both messages can show
  // together.
  if (!model_->accessibilityGranted()) messages.push_back(L10n::t(Key::addRuleAccessibilityNote));
  // Without the shortcut tap the conflict cannot be told apart from the
  // missing permission, which the note already names.
  if (model_->shortcutStatus() == ShortcutStatus::unavailable) return messages;
  if (model_->systemShortcutConflict(*shortcut)) messages.push_back(L10n::t(Key::issueSystemShortcutConflict));
  return messages;
}

// validate() runs once here and its canAdd drives the Add button, so every change to a field must
// be followed by invalidate() before it shows.
View AddRuleView::body() {
  std::vector<View> chipRow;
  if (trigger_) {
    // The chip appears only once a trigger is set, whether it was passed in or captured.
    chipRow.push_back(Text(L10n::triggerName(*trigger_))
                          .font(Font::system(13, FontWeight::medium))
                          .padding(EdgeInsets{4, 10, 4, 10})
                          .background(Capsule().fill(Color::primary.opacity(0.1))));
  }
  // While a capture runs, the button is disabled, so it cannot start a second capture over the
  // running one.
  chipRow.push_back(
      Button(L10n::t(isCapturing_ ? Key::addRuleCapturing : Key::addRuleCapture), [this] { startCapture(); })
          .disabled(isCapturing_)
          .accessibilityIdentifier(captureIdentifier));
  // The unavailable hint wins over the time-out hint. startCapture clears both flags, so a flagged
  // hint lasts until the next attempt.
  const bool flagged = captureUnavailable_ || captureTimedOut_;
  const Key hint = captureUnavailable_ ? Key::addRuleNeedsEngine
                   : captureTimedOut_  ? Key::addRuleCaptureTimedOut
                                       : Key::addRuleKeyHint;
  Validation validation = validate();
  // Moving the messages out empties issueMessages but leaves canAdd intact for the Add button
  // below.
  std::vector<std::string> messages = std::move(validation.issueMessages);
  for (std::string& w : warningMessages()) messages.push_back(std::move(w));

  return VStack(
             HAlign::leading, 18,
             {
                 Text(L10n::t(Key::addRuleTitle)).font(TextStyle::title3).fontWeight(FontWeight::semibold),
                 VStack(HAlign::leading, 6,
                        {
                            Text(L10n::t(Key::addRuleKey)).font(TextStyle::callout).foreground(Color::secondaryLabel),
                            HStack(VAlign::center, 10, std::move(chipRow)),
                            Text(L10n::t(hint))
                                .font(TextStyle::caption)
                                .foreground(flagged ? Color::orange : Color::secondaryLabel),
                        }),
                 HStack(VAlign::center, 16,
                        {
                            picker(L10n::t(Key::addRuleSourceA), sourceAID_, sourceAIdentifier),
                            picker(L10n::t(Key::addRuleSourceB), sourceBID_, sourceBIdentifier),
                        }),
                 ForEach(
                     messages, [](const std::string& m) { return m; },
                     [](const std::string& m) {
                       return Label(m, "exclamationmark.circle"_symbol)
                           .font(TextStyle::callout)
                           .foreground(Color::orange);
                     }),
                 HStack({
                     Spacer(),
                     Button(L10n::t(Key::addRuleCancel),
                            [this] {
                              // Cancel ends any running capture, the engine's included, before the
                              // owner closes the sheet.
                              endCapture(true);
                              if (onClose_) onClose_();
                            })
                         .buttonStyle(SecondaryButtonStyle{})
                         .keyboardShortcut(KeyboardShortcut::cancelAction),
                     Button(L10n::t(Key::addRuleAdd),
                            [this] {
                              // The sources are resolved again at the tap, because the source list
                              // may have changed since the last redraw.
                              const auto a = selected(sourceAID_);
                              const auto b = selected(sourceBID_);
                              if (!trigger_ || !a || !b) return;
                              // The sheet closes only on an Added result; any other result leaves
                              // it open with the fields unchanged.
                              if (model_->addRule(*trigger_, *a, *b).as<SwitchingModel::EditResult::Added>() &&
                                  onClose_)
                                onClose_();
                            })
                         .buttonStyle(PrimaryButtonStyle{})
                         .keyboardShortcut(KeyboardShortcut::defaultAction)
                         .disabled(!validation.canAdd),
                 }),
             })
      .padding(24)
      .frame({.width = 460})
      .onAppear([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->prefillSources();
      })
      // The sheet may be gone by the time this runs; what must end with it
      // ends here.
      .onDisappear([monitor = captureMonitor_, model = model_] {
        // The monitor and the model are captured by shared_ptr instead of this, so both are
        // stopped even after the view object is gone.
        monitor->stop();
        model->cancelCapture();
      });
}

// Both pickers list every selectable source, so A and B can be the same; the preview's same-source
// issue catches that. The binding writes straight into sourceAID_ or sourceBID_.
View AddRuleView::picker(std::string title, std::optional<std::string>& selection, const char* identifier) {
  std::vector<PickerOption<std::optional<std::string>>> options;
  for (const InputSourceInfo& s : model_->selectableSources()) options.push_back({s.id, s.name});
  return VStack(HAlign::leading, 6,
                {
                    Text(title).font(TextStyle::callout).foreground(Color::secondaryLabel),
                    Picker(title, bind(selection), std::move(options))
                        .labelsHidden()
                        .accessibilityIdentifier(identifier)
                        .frame({.maxWidth = infinity, .alignment = Alignment::leading}),
                });
}

// Fills only the pickers that are still empty, so appearing again keeps the user's picks.
void AddRuleView::prefillSources() {
  const SourceSuggester::Suggestion suggestion = SourceSuggester::suggest(model_->selectableSources());
  if (!sourceAID_) sourceAID_ = suggestion.a;
  if (!sourceBID_) sourceBID_ = suggestion.b;
  invalidate();
}

// Each start bumps the token, so a time-out scheduled by an earlier capture finds a newer token
// and does nothing.
void AddRuleView::startCapture() {
  captureUnavailable_ = false;
  captureTimedOut_ = false;
  const int token = ++captureToken_;
  std::weak_ptr<AddRuleView> weak = weak_from_this();
  // The engine's capture is tried first. The shortcut monitor and the time-out are armed only if
  // it started.
  isCapturing_ = model_->captureTrigger([weak](ModifierKey key) {
    auto self = weak.lock();
    if (!self) return;
    // The engine ends its own capture when it hands over the key.
    self->trigger_ = Trigger::modifierTap(key);
    // false skips cancelling the engine, but the monitor is still stopped.
    self->endCapture(false);
  });
  if (!isCapturing_) {
    // Without the engine neither recorder starts.
    captureUnavailable_ = true;
    invalidate();
    return;
  }
  captureMonitor_->start([weak](std::optional<ShortcutKey> key) {
    auto self = weak.lock();
    if (!self) return;
    // A monitor result without a key ends the capture and keeps the previous trigger. The engine's
    // capture is cancelled either way.
    if (key) self->trigger_ = Trigger::shortcut(*key);
    self->endCapture(true);
  });
  // The time-out also checks isCapturing_, so it does nothing if its own capture has already
  // ended.
  model_->schedule(captureTimeout, [weak, token] {
    auto self = weak.lock();
    if (!self || self->captureToken_ != token || !self->isCapturing_) return;
    self->captureTimedOut_ = true;
    self->endCapture(true);
  });
  invalidate();
}

// Each way out of a capture comes here: a modifier key, a shortcut, the time-out or Cancel. The
// flag clears and the sheet redraws in every case.
void AddRuleView::endCapture(bool cancelEngine) {
  if (cancelEngine) model_->cancelCapture();
  captureMonitor_->stop();
  isCapturing_ = false;
  invalidate();
}

}  // namespace pommelbox
