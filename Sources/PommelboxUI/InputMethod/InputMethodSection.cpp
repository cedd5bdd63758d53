/*
 * Rebuilds the card from the controller on every body() call: statusLine and actions each switch
 * on the installer status, and body adds the rows that status allows. The buttons and the
 * auto-convert switch write back through the controller, whose announcements trigger the next
 * rebuild through the observation set up in the constructor.
 */
#include "PommelboxUI/InputMethod/InputMethodSection.h"

#include <vector>

#include "Platform/Foundation/SettingBinding.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxUI/InputMethod/InputMethodControlling.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;
using Status = PommelIMEInstaller::Status;

namespace {

View statusLine(const InputMethodControlling& ime) {
  // Starts with the ready label and green, so the ready case needs no assignments.
  Key key = Key::imeStatusReady;
  Color color = Color::green;
  switch (ime.status()) {
    // The comma operator sets both key and colour in one statement.
    case Status::notBundled: key = Key::imeStatusNotBundled, color = Color::secondaryLabel; break;
    case Status::notInstalled: key = Key::imeStatusNotInstalled, color = Color::secondaryLabel; break;
    case Status::needsInputSource: key = Key::imeStatusNeedsSource, color = Color::orange; break;
    case Status::ready: break;
  }
  std::vector<View> items{Text(L10n::t(key)).font(TextStyle::callout).foreground(color)};
  // The language suffix needs both a ready status and a heard state; for instance, a ready input
  // method that has not broadcast yet shows only the status label.
  if (ime.status() == Status::ready && ime.state()) {
    const Key language =
        ime.state()->language == IMELanguage::english ? Key::imeLanguageEnglish : Key::imeLanguageKorean;
    items.push_back(Text("\u00B7").foreground(Color::secondaryLabel));
    items.push_back(Text(L10n::t(Key::imeCurrentLanguage, L10n::t(language)))
                        .font(TextStyle::callout)
                        .foreground(Color::secondaryLabel));
  }
  return HStack(VAlign::center, 6, std::move(items));
}

View actions(const std::shared_ptr<InputMethodControlling>& ime) {
  std::vector<View> buttons;
  // Built once and appended in both the set-up and the ready cases.
  const View keyboardSettings = Button(L10n::t(Key::imeOpenKeyboardSettings), [ime] {
                                  ime->openKeyboardSettings();
                                }).buttonStyle(SecondaryButtonStyle{});
  switch (ime->status()) {
    case Status::notInstalled:
    case Status::needsInputSource: {
      // While set-up is working, the button shows its working label and is disabled, so set-up
      // cannot be started again from here.
      const bool working = ime->setupPhase() == InputMethodControlling::SetupPhase::working;
      buttons.push_back(Button(L10n::t(working ? Key::imeSetUpWorking : Key::imeSetUp), [ime] { ime->setUp(); })
                            .buttonStyle(PrimaryButtonStyle{})
                            .disabled(working));
      buttons.push_back(keyboardSettings);
      break;
    }
    case Status::ready:
      // Select is offered only when the input method is not already current.
      if (!ime->isCurrent()) {
        buttons.push_back(
            Button(L10n::t(Key::imeSelect), [ime] { ime->selectIME(); }).buttonStyle(PrimaryButtonStyle{}));
      }
      buttons.push_back(keyboardSettings);
      // An available update adds a warning and a reinstall button after the keyboard settings.
      if (ime->updateAvailable()) {
        buttons.push_back(warningNote(L10n::t(Key::imeUpdateAvailable)));
        buttons.push_back(
            Button(L10n::t(Key::imeReinstall), [ime] { ime->install(); }).buttonStyle(SecondaryButtonStyle{}));
      }
      break;
    // Not bundled gets no buttons, and body does not show this row in that case.
    case Status::notBundled: break;
  }
  return HStack(VAlign::center, 8, std::move(buttons));
}

// Shows on until the input method has told its state.
bool autoConvert(const InputMethodControlling& ime) { return ime.state() ? ime.state()->autoConvert : true; }

}  // namespace

InputMethodSection::InputMethodSection(std::shared_ptr<InputMethodControlling> inputMethod, PrivacyPanes privacyPanes)
    : inputMethod_(std::move(inputMethod)), privacyPanes_(std::move(privacyPanes)) {
  // Observing the controller makes its changes rebuild this body.
  observe(*inputMethod_);
}

View InputMethodSection::body() {
  const std::shared_ptr<InputMethodControlling> ime = inputMethod_;
  std::vector<View> rows{
      Text(L10n::t(Key::imeTitle)).fontWeight(FontWeight::semibold),
      note(L10n::t(Key::imeDesc)),
      statusLine(*ime),
  };
  // Not bundled leaves only the title, description and status line.
  if (ime->status() != Status::notBundled) {
    // The guide shows for both not installed and needs input source.
    if (ime->status() != Status::ready) {
      rows.push_back(
          VStack(HAlign::leading, 4,
                 {
                     Text(L10n::t(Key::imeGuideTitle)).font(TextStyle::callout).fontWeight(FontWeight::semibold),
                     note(L10n::t(Key::imeGuide1)),
                     note(L10n::t(Key::imeGuide2)),
                     note(L10n::t(Key::imeGuide3)),
                 }));
    }
    rows.push_back(actions(ime));
    // The notice appears under the actions whenever the controller has one, whatever the status.
    if (const auto& notice = ime->notice()) {
      rows.push_back(warningNote(*notice));
    }
    if (ime->status() == Status::ready) {
      rows.push_back(VStack(
          HAlign::leading, 8,
          {
              Divider(),
              switchRow(L10n::t(Key::imeAutoConvert),
                        platform::settingBinding(ime, autoConvert, &InputMethodControlling::setAutoConvert, true),
                        autoConvertIdentifier, FontWeight::semibold),
              note(L10n::t(Key::imeShiftSpaceHint)),
          }));
    }
    rows.push_back(VStack(HAlign::leading, 6,
                          {
                              Divider(),
                              note(L10n::t(Key::imePermissionNote)),
                              HStack(VAlign::center, 8, privacyPaneButtons(privacyPanes_)),
                          }));
  }
  // Every appearance asks for a deep refresh, so the card's state is rechecked with the input
  // method itself.
  return VStack(HAlign::leading, 10, std::move(rows)).modifier(Card{16}).onAppear([ime] { ime->refresh(true); });
}

}  // namespace pommelbox
