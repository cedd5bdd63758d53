/*
 * Builds the input-method card at each rebuild from the controller that the app model hands out,
 * using helpers for the note style, the status line and the action row. The status decides the
 * rows. notBundled shows only the title, the description and the status. Every other status adds
 * the actions, any notice and the permission block. A status other than ready also adds the guide,
 * and ready adds the auto-convert switch. Buttons capture the controller or the model by
 * shared_ptr and call it directly.
 */
#include "PommelboxUI/Switching/InputMethodSection.h"

#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Switching/InputMethodControlling.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;
using Status = PommelIMEInstaller::Status;

namespace {

// Secondary callout text, shared by the description, the guide lines and the hints.
View note(Key key) { return Text(L10n::t(key)).font(TextStyle::callout).foreground(Color::secondaryLabel); }

// Starts from the ready text in green and overrides both for the other statuses; needsInputSource,
// for example, gives the needs-source text in orange.
View statusLine(const InputMethodControlling& ime) {
  Key key = Key::imeStatusReady;
  Color color = Color::green;
  switch (ime.status()) {
    case Status::notBundled: key = Key::imeStatusNotBundled, color = Color::secondaryLabel; break;
    case Status::notInstalled: key = Key::imeStatusNotInstalled, color = Color::secondaryLabel; break;
    case Status::needsInputSource: key = Key::imeStatusNeedsSource, color = Color::orange; break;
    case Status::ready: break;
  }
  std::vector<View> items{Text(L10n::t(key)).font(TextStyle::callout).foreground(color)};
  // The language is added only when the status is ready and the controller has state. Any language
  // other than english shows as Korean.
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
  // Built once and pushed by each branch that needs it, so it appears for every status but
  // notBundled.
  const View keyboardSettings = Button(L10n::t(Key::imeOpenKeyboardSettings), [ime] {
                                  ime->openKeyboardSettings();
                                }).buttonStyle(SecondaryButtonStyle{});
  switch (ime->status()) {
    case Status::notInstalled:
    case Status::needsInputSource: {
      // While setup is working, the button shows that and is disabled, so setUp cannot be pressed
      // again partway through.
      const bool working = ime->setupPhase() == InputMethodControlling::SetupPhase::working;
      buttons.push_back(Button(L10n::t(working ? Key::imeSetUpWorking : Key::imeSetUp), [ime] { ime->setUp(); })
                            .buttonStyle(PrimaryButtonStyle{})
                            .disabled(working));
      buttons.push_back(keyboardSettings);
      break;
    }
    case Status::ready:
      // Select is offered only when this input method is not the current one.
      if (!ime->isCurrent()) {
        buttons.push_back(
            Button(L10n::t(Key::imeSelect), [ime] { ime->selectIME(); }).buttonStyle(PrimaryButtonStyle{}));
      }
      buttons.push_back(keyboardSettings);
      // The update text and the reinstall button sit in the same row as the buttons; reinstall
      // calls install again.
      if (ime->updateAvailable()) {
        buttons.push_back(Text(L10n::t(Key::imeUpdateAvailable)).font(TextStyle::callout).foreground(Color::orange));
        buttons.push_back(
            Button(L10n::t(Key::imeReinstall), [ime] { ime->install(); }).buttonStyle(SecondaryButtonStyle{}));
      }
      break;
    // notBundled gives an empty row; body never calls this function for that status.
    case Status::notBundled: break;
  }
  return HStack(VAlign::center, 8, std::move(buttons));
}

}  // namespace

InputMethodSection::InputMethodSection(std::shared_ptr<AppModel> model) : model_(std::move(model)) { observe(*model_); }

View InputMethodSection::body() {
  // The controller is fetched at each rebuild and used without a null check, so the model must
  // return one every time.
  const std::shared_ptr<InputMethodControlling> ime = model_->inputMethod();
  std::vector<View> rows{
      Text(L10n::t(Key::imeTitle)).fontWeight(FontWeight::semibold),
      note(Key::imeDesc),
      statusLine(*ime),
  };
  if (ime->status() != Status::notBundled) {
    if (ime->status() != Status::ready) {
      rows.push_back(
          VStack(HAlign::leading, 4,
                 {
                     Text(L10n::t(Key::imeGuideTitle)).font(TextStyle::callout).fontWeight(FontWeight::semibold),
                     note(Key::imeGuide1),
                     note(Key::imeGuide2),
                     note(Key::imeGuide3),
                 }));
    }
    rows.push_back(actions(ime));
    // The notice shows under the actions for every status that reaches this block.
    if (const auto& notice = ime->notice()) {
      rows.push_back(Text(*notice).font(TextStyle::callout).foreground(Color::orange));
    }
    // The switch reads autoConvert from state each time it draws, and shows on while the
    // controller has no state yet.
    if (ime->status() == Status::ready) {
      rows.push_back(
          VStack(HAlign::leading, 8,
                 {
                     Divider(),
                     HStack({
                         Text(L10n::t(Key::imeAutoConvert)).fontWeight(FontWeight::semibold),
                         Spacer(),
                         Toggle("", Binding<bool>([ime] { return ime->state() ? ime->state()->autoConvert : true; },
                                                  [ime](bool on) { ime->setAutoConvert(on); }))
                             .toggleStyle(ToggleStyle::switchStyle)
                             .labelsHidden()
                             .accessibilityIdentifier(autoConvertIdentifier),
                     }),
                     note(Key::imeShiftSpaceHint),
                 }));
    }
    // The two settings buttons call the app model, not the controller.
    rows.push_back(VStack(HAlign::leading, 6,
                          {
                              Divider(),
                              note(Key::imePermissionNote),
                              HStack(VAlign::center, 8,
                                     {
                                         Button(L10n::t(Key::actionOpenAccessibility),
                                                [model = model_] { model->openAccessibilitySettings(); })
                                             .buttonStyle(SecondaryButtonStyle{}),
                                         Button(L10n::t(Key::actionOpenInputMonitoring),
                                                [model = model_] { model->openInputMonitoringSettings(); })
                                             .buttonStyle(SecondaryButtonStyle{}),
                                     }),
                          }));
  }
  return VStack(HAlign::leading, 10, std::move(rows)).modifier(Card{16}).onAppear([ime] { ime->refresh(true); });
}

}  // namespace pommelbox
