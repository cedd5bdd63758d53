/*
 * Draws the typo-correction card from the app model's controller, fetched anew on each body()
 * call. Its switches read and write the controller directly through bindings. A notice row with
 * buttons to the two privacy panes appears only while the controller has a notice. Exception words
 * are listed below, with a field to add more. Only the typed word and the refusal flag live in the
 * component, which is why addException() calls invalidate() itself.
 */
#include "PommelboxUI/Switching/TypoCorrectionSection.h"

#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxCore/Notes/TextRules.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Switching/TypoCorrectionControlling.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

// Title on the left and an unlabelled switch on the right; the accessibility identifier goes on
// the switch, not on the row.
View switchRow(std::string title, Binding<bool> isOn, const char* identifier) {
  return HStack({
      Text(std::move(title)).fontWeight(FontWeight::semibold),
      Spacer(),
      Toggle("", std::move(isOn))
          .toggleStyle(ToggleStyle::switchStyle)
          .labelsHidden()
          .accessibilityIdentifier(identifier),
  });
}

View note(Key key) { return Text(L10n::t(key)).font(TextStyle::callout).foreground(Color::secondaryLabel); }

}  // namespace

TypoCorrectionSection::TypoCorrectionSection(std::shared_ptr<AppModel> model) : model_(std::move(model)) {
  observe(*model_);
}

View TypoCorrectionSection::body() {
  // The bindings and remove buttons capture this shared_ptr, so they keep acting on the controller
  // this body was built from.
  const std::shared_ptr<TypoCorrectionControlling> typo = model_->typoCorrection();
  std::vector<View> rows{
      switchRow(L10n::t(Key::typoTitle),
                Binding<bool>([typo] { return typo->isEnabled(); }, [typo](bool on) { typo->setEnabled(on); }),
                enabledIdentifier),
      note(Key::typoDesc),
      note(Key::typoPrivacy),
  };
  if (const auto& notice = typo->notice()) {
    rows.push_back(HStack(
        VAlign::center, 8,
        {
            Text(*notice).font(TextStyle::callout).foreground(Color::orange),
            Button(L10n::t(Key::actionOpenAccessibility), [model = model_] { model->openAccessibilitySettings(); })
                .buttonStyle(SecondaryButtonStyle{}),
            Button(L10n::t(Key::actionOpenInputMonitoring), [model = model_] { model->openInputMonitoringSettings(); })
                .buttonStyle(SecondaryButtonStyle{}),
        }));
  }
  rows.push_back(Divider());
  rows.push_back(switchRow(
      L10n::t(Key::typoSpelling),
      Binding<bool>([typo] { return typo->koreanSpellingEnabled(); }, [typo](bool on) { typo->setKoreanSpelling(on); }),
      spellingIdentifier));
  rows.push_back(note(Key::typoSpellingHint));
  rows.push_back(Divider());

  // The word count is passed into the localized title.
  const auto& words = typo->exceptionWords();
  std::vector<View> exceptions{
      Text(L10n::t(Key::typoExceptionsTitle, static_cast<std::int64_t>(words.size()))).fontWeight(FontWeight::semibold),
      note(Key::typoExceptionsHint),
      HStack(VAlign::center, 8,
             {
                 TextField(L10n::t(Key::typoExceptionPlaceholder), bind(newException_), [this] { addException(); })
                     .accessibilityIdentifier(exceptionFieldIdentifier)
                     .frame({.maxWidth = 240}),
                 Button(L10n::t(Key::typoExceptionAdd), [this] { addException(); })
                     .buttonStyle(SecondaryButtonStyle{})
                     .disabled(text_rules::trimmingWhitespace(newException_).empty()),
             }),
  };
  if (exceptionInvalid_) {
    exceptions.push_back(Text(L10n::t(Key::typoExceptionInvalid)).font(TextStyle::callout).foreground(Color::orange));
  }
  exceptions.push_back(ForEach(
      words, [](const std::string& w) { return w; },
      [typo](const std::string& word) {
        return HStack({
            Text(word).font(Font(TextStyle::body).monospaced()),
            Spacer(),
            Button(L10n::t(Key::typoExceptionRemove), [typo, word] { typo->removeException(word); })
                .buttonStyle(SecondaryButtonStyle{}),
        });
      }));
  rows.push_back(VStack(HAlign::leading, 6, std::move(exceptions)));
  return VStack(HAlign::leading, 10, std::move(rows)).modifier(Card{16});
}

void TypoCorrectionSection::addException() {
  // Passes the raw field text; trimming, length and duplicate checks happen in the controller.
  const bool added = model_->typoCorrection()->addException(newException_);
  exceptionInvalid_ = !added;
  if (added) newException_.clear();
  invalidate();
}

}  // namespace pommelbox
