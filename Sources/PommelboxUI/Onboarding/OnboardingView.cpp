/*
 * Builds the onboarding page from the model alone, keeping no state of its own. `body` stacks the
 * header, the current step's view, a spacer and the footer; each part reads the model afresh on
 * every call, so a change the model announces redraws all of them. Buttons capture the model's
 * shared pointer and call its operations, and the finish callback runs after Skip, and after Next
 * only when it succeeds on the last step.
 */
#include "PommelboxUI/Onboarding/OnboardingView.h"

#include "Platform/Foundation/SettingBinding.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Config/RuleValidator.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Onboarding/InputMethodSetupControlling.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

namespace {

// The keys a first rule may tap; no left-hand key and no Shift.
constexpr std::array<ModifierKey, 3> offeredKeys{ModifierKey::rightCommand, ModifierKey::rightOption,
                                                 ModifierKey::rightControl};

// The subtitle may wrap onto several lines (`fixedSize(false, true)`) instead of being cut to one.
views::View titleBlock(std::string title, std::string subtitle) {
  using namespace views;
  return VStack(
      HAlign::leading, 6,
      {Text(std::move(title)).font(Font(TextStyle::title2).withWeight(FontWeight::semibold)),
       Text(std::move(subtitle)).font(TextStyle::callout).foreground(Color::secondaryLabel).fixedSize(false, true)});
}

// Maps each issue alternative to its message key; any alternative other than the four tested falls
// through to the empty-source message.
Key onboardingIssueKey(const RuleIssue& issue) {
  return std::visit(
      [](const auto& i) {
        using I = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<I, RuleIssue::DuplicateTrigger>)
          return Key::issueDuplicate;
        else if constexpr (std::is_same_v<I, RuleIssue::DisallowedTrigger>)
          return Key::issueDisallowedTrigger;
        else if constexpr (std::is_same_v<I, RuleIssue::DisallowedShortcut>)
          return Key::issueDisallowedShortcut;
        else if constexpr (std::is_same_v<I, RuleIssue::SameSource>)
          return Key::issueSameSource;
        else
          return Key::issueEmptySource;
      },
      issue.value);
}

// Built once and shared by every selected key tile.
const views::LinearGradient& brandGradient() {
  static const views::LinearGradient gradient({Design::blue, Design::violet}, views::UnitPoint::topLeading,
                                              views::UnitPoint::bottomTrailing);
  return gradient;
}

}  // namespace

// Observing the model makes its announcements, including those it relays from the app, redraw this
// view.
OnboardingView::OnboardingView(std::shared_ptr<OnboardingModel> model, std::function<void()> onFinish)
    : model_(std::move(model)), onFinish_(std::move(onFinish)) {
  observe(*model_);
}

views::View OnboardingView::body() {
  using namespace views;
  // `Spacer(0)` takes up the height the step leaves free, so the footer stays at the bottom of the
  // fixed 560 × 460 frame.
  return VStack(HAlign::leading, 22, {header(), content(), Spacer(0), footer()})
      .padding(32)
      .frame({.width = width, .height = height, .alignment = Alignment::topLeading});
}

views::View OnboardingView::header() const {
  using namespace views;
  // `steps` may leave out the input-method step, so its size is the "of m" count while
  // `stepNumber` comes from the raw value.
  const auto steps = model_->steps();
  const int current = rawValue(model_->step());
  std::vector<View> items;
  for (const OnboardingStep step : steps) {
    // A capsule is filled for every step up to the current one by raw value; at the permission
    // step (2), key, sources and permission are filled.
    const bool reached = rawValue(step) <= current;
    items.push_back(
        Capsule().fill(reached ? Color::accentColor : Color::primary.opacity(0.15)).frame(28, 4).id(rawValue(step)));
  }
  items.push_back(Spacer());
  // For example, at the test step with no input method this reads step 4 of 4.
  items.push_back(Text(L10n::t(Key::onbStepOf, std::to_string(model_->stepNumber()), std::to_string(steps.size())))
                      .font(TextStyle::caption)
                      .foreground(Color::secondaryLabel));
  return HStack(VAlign::center, 8, std::move(items));
}

views::View OnboardingView::content() const {
  // Every enumerator has a case; the `EmptyView` after the switch is reached only for a value
  // outside the enum.
  switch (model_->step()) {
    case OnboardingStep::key: return keyStep();
    case OnboardingStep::sources: return sourcesStep();
    case OnboardingStep::permission: return permissionStep();
    case OnboardingStep::test: return testStep();
    case OnboardingStep::ime: return imeStep();
  }
  return views::EmptyView();
}

views::View OnboardingView::footer() const {
  using namespace views;
  // Copies go into the button closures, so they hold the model and the callback rather than this
  // view.
  const auto model = model_;
  const auto finish = onFinish_;
  // Decides only the label, Finish on the last step and Next elsewhere; the action checks again
  // when tapped.
  const bool last = model->step() == model->lastStep();
  return HStack({
      // The label carries its colour itself: the borderless look would paint
      // it in the accent colour.
      Button(Text(L10n::t(Key::onbSkip)).foreground(Color::secondaryLabel),
             [model, finish] {
               // Skip calls finish unconditionally, after the model has marked the onboarding
               // completed.
               model->skip();
               if (finish) finish();
             })
          .buttonStyle(BorderlessButtonStyle{}),
      Spacer(),
      model->step() != OnboardingStep::key
          ? Button(L10n::t(Key::onbBack), [model] { model->back(); }).buttonStyle(SecondaryButtonStyle{})
          : EmptyView(),
      Button(L10n::t(last ? Key::onbFinish : Key::onbNext),
             [model, finish] {
               // Whether this was the last step is decided before the step
               // moves, so that Finish closes and Next never does.
               const bool wasLast = model->step() == model->lastStep();
               // `next` returns false and changes nothing when the step's condition fails; the
               // button is also disabled then and answers Return as the default action.
               if (model->next() && wasLast && finish) finish();
             })
          .buttonStyle(PrimaryButtonStyle{})
          .keyboardShortcut(KeyboardShortcut::defaultAction)
          .disabled(!model->canAdvance()),
  });
}

std::vector<std::string> OnboardingView::issueMessages() const {
  std::vector<std::string> messages;
  // One message per issue, in the model's order; outside the sources step the model gives none.
  for (const RuleIssue& issue : model_->issues()) messages.push_back(L10n::t(onboardingIssueKey(issue)));
  return messages;
}

views::View OnboardingView::keyStep() const {
  using namespace views;
  std::vector<View> tiles;
  // Exactly one tile per offered key; with no trigger chosen no tile is selected, and tapping a
  // tile sets its key as the trigger.
  for (const ModifierKey key : offeredKeys) {
    const bool selected = model_->trigger() == key;
    const Shape plate = RoundedRectangle(12, CornerStyle::continuous);
    tiles.push_back(
        Button(Text(L10n::keyName(key))
                   .font(Font::system(15, FontWeight::medium))
                   .foreground(selected ? Color::white : Color::primary)
                   .frame({.maxWidth = infinity, .minHeight = 64})
                   .background(selected ? plate.fill(brandGradient()) : plate.fill(Color::primary.opacity(0.06))),
               [model = model_, key] { model->setTrigger(key); })
            .buttonStyle(PlainButtonStyle{})
            .modifier(NoFocusRing{})
            // Its colour shows the key chosen.
            .modifier(StateInWords{.selected = selected})
            .id(std::string(toRaw(key))));
  }
  return VStack(HAlign::leading, 20,
                {titleBlock(L10n::t(Key::onbKeyTitle), L10n::t(Key::onbKeySubtitle)),
                 HStack(VAlign::center, 12, std::move(tiles)),
                 Text(L10n::t(Key::onbKeyNote)).font(TextStyle::caption).foreground(Color::secondaryLabel)});
}

views::View OnboardingView::sourcePicker(std::string title, bool sourceA) const {
  using namespace views;
  std::vector<PickerOption<std::optional<std::string>>> options;
  // Each option's value is the source id wrapped in an optional, matching the optional id the
  // binding carries.
  for (const InputSourceInfo& source : model_->selectableSources())
    options.push_back({std::optional<std::string>(source.id), source.name});
  using M = OnboardingModel;
  // The `sourceA` flag picks which of the model's two ids the picker reads and writes.
  Binding<std::optional<std::string>> selection =
      sourceA ? platform::settingBinding(model_, &M::sourceAID, &M::setSourceAID)
              : platform::settingBinding(model_, &M::sourceBID, &M::setSourceBID);
  return VStack(HAlign::leading, 6,
                {Text(title).font(TextStyle::callout).foreground(Color::secondaryLabel),
                 Picker(title, std::move(selection), std::move(options))
                     .labelsHidden()
                     .frame({.maxWidth = infinity, .alignment = Alignment::leading})});
}

views::View OnboardingView::sourcesStep() const {
  using namespace views;
  std::vector<View> rows{
      titleBlock(L10n::t(Key::onbSourcesTitle), L10n::t(Key::onbSourcesSubtitle)),
      HStack(VAlign::center, 14,
             {sourcePicker(L10n::t(Key::addRuleSourceA), true),
              Text("\u21C4").font(TextStyle::title3).foreground(Color::secondaryLabel).padding(Edges::top, 20),
              sourcePicker(L10n::t(Key::addRuleSourceB), false)})};
  // Each rule issue adds an orange row beneath the pickers, identified by its message text.
  for (const std::string& message : issueMessages())
    rows.push_back(
        Label(message, "exclamationmark.circle"_symbol).font(TextStyle::callout).foreground(Color::orange).id(message));
  return VStack(HAlign::leading, 20, std::move(rows));
}

views::View OnboardingView::permissionStep() const {
  using namespace views;
  // Before permission is granted a request button appears next to the waiting text; the two
  // settings buttons show either way.
  const bool granted = model_->permissionGranted();
  const auto model = model_;
  View status;
  if (granted) {
    status = Text(L10n::t(Key::onbPermissionGranted)).font(TextStyle::headline);
  } else {
    status = VStack(HAlign::leading, 6,
                    {Text(L10n::t(Key::onbPermissionWaiting)).font(TextStyle::headline),
                     Button(L10n::t(Key::onbPermissionRequest), [model] {
                       model->requestPermission();
                     }).buttonStyle(PrimaryButtonStyle{})});
  }
  return VStack(
      HAlign::leading, 20,
      {titleBlock(L10n::t(Key::onbPermissionTitle), L10n::t(Key::onbPermissionBody)),
       HStack(VAlign::center, 12,
              {Image(granted ? "checkmark.shield.fill"_symbol : "lock.shield"_symbol)
                   .font(Font::system(28))
                   .foreground(granted ? Color::green : Color::orange)
                   .accessibilityHidden(),
               status}),
       HStack(VAlign::center, 10,
              privacyPaneButtons({.openAccessibility = [model] { model->openAccessibilitySettings(); },
                                  .openInputMonitoring = [model] { model->openInputMonitoringSettings(); }}))});
}

views::View OnboardingView::testStep() const {
  using namespace views;
  const std::optional<ModifierKey> trigger = model_->trigger();
  // With no trigger chosen the key plate shows an empty name and the subtitle is empty.
  const std::string name = trigger ? L10n::keyName(*trigger) : std::string();
  // When no label of the source in use is known, an en dash stands in the source plate.
  const std::optional<std::string> label = model_->currentSourceLabel();
  const Shape plate = RoundedRectangle(12, CornerStyle::continuous);
  return VStack(HAlign::leading, 22,
                {titleBlock(L10n::t(Key::onbTestTitle), trigger ? L10n::t(Key::onbTestPrompt, name) : std::string()),
                 HStack(VAlign::center, 16,
                        {Text(name)
                             .font(Font::system(20, FontWeight::semibold))
                             .padding(Edges::horizontal, 22)
                             .padding(Edges::vertical, 14)
                             .background(plate.fill(Color::primary.opacity(0.08))),
                         Image("arrow.right"_symbol).foreground(Color::secondaryLabel).accessibilityHidden(),
                         Text(label.value_or("\u2013"))
                             .font(Font::system(24, FontWeight::bold))
                             .frame(60, 56)
                             .background(plate.fill(Design::blue.opacity(0.15)))}),
                 Text(model_->testPassed() ? L10n::t(Key::onbTestSuccess) : std::string(" "))
                     .font(TextStyle::headline)
                     .foreground(Color::green)});
}

views::View OnboardingView::imeStep() const {
  using namespace views;
  using Phase = InputMethodSetupControlling::SetupPhase;
  const auto& ime = model_->inputMethod();
  std::vector<View> rows{titleBlock(L10n::t(Key::onbImeTitle), L10n::t(Key::onbImeBody))};
  // Without an input method the step shows only its title and body text.
  if (!ime) return VStack(HAlign::leading, 20, std::move(rows));
  // isCurrent is only asked of a ready input method.
  const bool done = ime->status() == PommelIMEInstaller::Status::ready && ime->isCurrent();
  const Phase phase = ime->setupPhase();
  const auto model = model_;
  if (done) {
    rows.push_back(Label(L10n::t(Key::onbImeDone), "checkmark.circle.fill"_symbol)
                       .font(TextStyle::headline)
                       .foreground(Color::green));
  } else {
    // While the set-up is working the button shows its working label and is disabled; the
    // keyboard-settings button is added only when the phase needs manual action.
    std::vector<View> buttons{
        Button(L10n::t(phase == Phase::working ? Key::imeSetUpWorking : Key::imeSetUp), [model] { model->setUpIME(); })
            .buttonStyle(PrimaryButtonStyle{})
            .disabled(phase == Phase::working)};
    if (phase == Phase::needsManual)
      buttons.push_back(Button(L10n::t(Key::imeOpenKeyboardSettings), [ime] {
                          ime->openKeyboardSettings();
                        }).buttonStyle(SecondaryButtonStyle{}));
    rows.push_back(HStack(VAlign::center, 12, std::move(buttons)));
  }
  // The notice is already in the user's language.
  if (const auto& notice = ime->notice()) rows.push_back(warningNote(*notice).fixedSize(false, true));
  return VStack(HAlign::leading, 20, std::move(rows));
}

}  // namespace pommelbox
