/*
 * Lays out the typo-correction card afresh from the controller at each `body()` call: its switch,
 * the notes, the notice with privacy-pane buttons, Korean spelling, then the exception words.
 * Every switch and remove button calls the controller directly. Only the field's text and the
 * refusal flag live in the section, and addException() changes both and redraws.
 */
#include "PommelboxUI/TypoCorrection/TypoCorrectionSection.h"

#include <vector>

#include "Platform/Foundation/SettingBinding.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Storage/TextRules.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionControlling.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;
using Typo = TypoCorrectionControlling;

TypoCorrectionSection::TypoCorrectionSection(std::shared_ptr<TypoCorrectionControlling> typo, PrivacyPanes privacyPanes)
    : typo_(std::move(typo)), privacyPanes_(std::move(privacyPanes)) {
  // Redraws the card whenever the controller announces a change.
  observe(*typo_);
}

View TypoCorrectionSection::body() {
  // A local copy, so the bindings and remove buttons each keep the controller alive on their own.
  const std::shared_ptr<Typo> typo = typo_;
  std::vector<View> rows{
      switchRow(L10n::t(Key::typoTitle), platform::settingBinding(typo, &Typo::isEnabled, &Typo::setEnabled),
                enabledIdentifier, FontWeight::semibold),
      note(L10n::t(Key::typoDesc)),
      note(L10n::t(Key::typoPrivacy)),
  };
  // The warning row appears only while there is a notice; the privacy-pane buttons sit beside it.
  if (const auto& notice = typo->notice()) {
    std::vector<View> items{warningNote(*notice)};
    for (View& button : privacyPaneButtons(privacyPanes_)) items.push_back(std::move(button));
    rows.push_back(HStack(VAlign::center, 8, std::move(items)));
  }
  rows.push_back(Divider());
  rows.push_back(switchRow(L10n::t(Key::typoSpelling),
                           platform::settingBinding(typo, &Typo::koreanSpellingEnabled, &Typo::setKoreanSpelling),
                           spellingIdentifier, FontWeight::semibold));
  rows.push_back(note(L10n::t(Key::typoSpellingHint)));
  rows.push_back(Divider());

  const auto& words = typo->exceptionWords();
  std::vector<View> exceptions{
      Text(L10n::t(Key::typoExceptionsTitle, static_cast<std::int64_t>(words.size()))).fontWeight(FontWeight::semibold),
      note(L10n::t(Key::typoExceptionsHint)),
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
  // Shown from a refused add until the next add that succeeds.
  if (exceptionInvalid_) exceptions.push_back(warningNote(L10n::t(Key::typoExceptionInvalid)));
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

// A refused word stays in the field and sets the flag; an accepted one clears both. invalidate()
// is needed because these two fields are the section's own state, which the controller never
// announces.
void TypoCorrectionSection::addException() {
  const bool added = typo_->addException(newException_);
  exceptionInvalid_ = !added;
  if (added) newException_.clear();
  invalidate();
}

}  // namespace pommelbox
