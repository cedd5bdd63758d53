// What the menu bar shows of the model, and what its rows do. Nothing here
// keeps state: every read is computed afresh from the published fields and
// the controllers.

#include <variant>

#include "PommelboxCore/PommelIMEBridge.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/SystemSettingsOpening.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/InputMethod/InputMethodControlling.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/FunctionKeysControlling.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusItemPresenter.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysControlling.h"

namespace pommelbox {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

ProMenuState proMenuState(const ProController& pro) {
  ProMenuState state;
  state.keepAwakeMode = pro.keepAwakeMode();
  state.keepAwakeRemaining = pro.keepAwakeRemainingText();
  state.windowNotice = pro.windowNotice();
  state.focusEnabled = pro.focusEnabled();
  state.focusDim = pro.focusDim();
  for (const WindowAction action : allWindowActions)
    state.windowShortcuts[action] = L10n::compactShortcutName(pro.windowShortcut(action));
  state.keepAwakeAllowsDisplaySleep = pro.keepAwakeAllowsDisplaySleep();
  state.keepAwakeAllowsLidSleep = pro.keepAwakeAllowsLidSleep();
  state.scrollMouse = pro.scrollMouse();
  state.scrollTrackpad = pro.scrollTrackpad();
  return state;
}

}  // namespace

StatusLine AppModel::statusLine() const {
  if (storeProblem_.get()) return StatusLine::configProblem;
  if (!engineEnabled_.get()) return StatusLine::paused;
  const EngineState state = engineState_.get();
  switch (state.kind) {
    case EngineState::Case::stopped: return StatusLine::starting;
    case EngineState::Case::degraded:
      return state.reason == DegradedReason::permissionMissing ? StatusLine::permissionMissing
                                                               : StatusLine::tapDisabled;
    case EngineState::Case::running: break;
  }
  return shortcutStatus_.get() == ShortcutStatus::unavailable ? StatusLine::accessibilityMissing : StatusLine::ok;
}

std::optional<StatusBadge> AppModel::currentSourcePair() const {
  const auto& current = currentSourceID_.get();
  if (!current) return std::nullopt;
  // The app's own input method, ready and heard from: its two languages.
  if (inputMethod_ && PommelIMEBridge::isIMESource(*current) &&
      inputMethod_->status() == PommelIMEInstaller::Status::ready) {
    if (const auto state = inputMethod_->state()) return StatusBadge::ime(state->language, state->koreanLayout);
  }
  for (const Rule& rule : rules_.get()) {
    if (!rule.enabled) continue;
    const InputSourceRef& a = rule.action.sourceA;
    const InputSourceRef& b = rule.action.sourceB;
    if (a.sourceId == *current || b.sourceId == *current)
      return StatusBadge{label(a), label(b), a.sourceId == *current};
  }
  return std::nullopt;
}

StatusItemAppearance AppModel::statusItemAppearance() const {
  const StatusIndicators indicators = pro_->statusIndicators();
  const StatusLine status = statusLine();
  std::string tooltip = status == StatusLine::ok || status == StatusLine::paused
                            ? indicators.tooltip(currentSourceName())
                            : MenuBuilder::statusTitle(status);
  return StatusItemPresenter::appearance(status, showSourceLabel_.get(), currentSourceLabel(), currentSourcePair(),
                                         indicators, std::move(tooltip));
}

MenuState AppModel::menuState() const {
  MenuState state;
  if (inputMethod_) state.ime = inputMethod_->menuState();
  state.engineEnabled = engineEnabled_.get();
  state.status = statusLine();
  state.currentInputName = currentSourceName();
  for (const Rule& rule : rules_.get()) state.ruleLines.push_back(ruleLine(rule));
  state.launchAtLogin = launchStatus_.get() == LoginItemStatus::enabled;
  state.pro = proMenuState(*pro_);
  state.windowsKeysEnabled = windowsKeys_ && windowsKeys_->isEnabled();
  state.functionKeysStandard = functionKeys_ && functionKeys_->standard();
  if (audio_) state.audio = audio_->state();
  for (const MenuPart& part : menuParts_)
    if (part.fill) part.fill(state);
  return state;
}

void AppModel::perform(const MenuAction& action) {
  // One handler per action and no catch-all: an action added without its
  // handler here does not compile.
  std::visit(Overloaded{
                 // A refused change needs no answer here: the menu has closed, and
                 // the next one ticks the device the system really uses.
                 [this](const MenuAction::SetAudioOutput& a) {
                   if (audio_) (void)audio_->setDefaultOutput(a.uid);
                 },
                 [this](const MenuAction::SetAudioInput& a) {
                   if (audio_) (void)audio_->setDefaultInput(a.uid);
                 },
                 [this](const MenuAction::ToggleEngine&) { setEngineEnabled(!engineEnabled_.get()); },
                 // Approval pending and unavailable ask to enable as well.
                 [this](const MenuAction::ToggleLaunchAtLogin&) {
                   setLaunchAtLogin(launchStatus_.get() != LoginItemStatus::enabled);
                 },
                 [this](const MenuAction::ToggleFunctionKeys&) {
                   if (functionKeys_) functionKeys_->set(!functionKeys_->standard());
                 },
                 [this, &action](const MenuAction::ToggleCat&) {
                   for (const MenuPart& part : menuParts_)
                     if (part.perform) part.perform(action);
                 },
                 [this](const MenuAction::OpenPrivacySettings&) { settings_->openInputMonitoring(); },
                 [this](const MenuAction::OpenAccessibilitySettings&) { settings_->openAccessibility(); },
                 [this](const MenuAction::ToggleWindowsKeys&) {
                   if (windowsKeys_) windowsKeys_->setEnabled(!windowsKeys_->isEnabled());
                 },
                 [this](const MenuAction::SetIMEPrimary& a) {
                   if (inputMethod_) inputMethod_->selectPrimary(a.sourceId);
                 },
                 // A state not heard yet counts as on, the input method's default.
                 [this](const MenuAction::ToggleIMEAutoConvert&) {
                   if (!inputMethod_) return;
                   const auto state = inputMethod_->state();
                   inputMethod_->setAutoConvert(state ? !state->autoConvert : false);
                 },
                 [this](const MenuAction::SetUpIME&) {
                   if (inputMethod_) inputMethod_->setUp();
                 },
                 [this](const MenuAction::SelectIME&) {
                   if (inputMethod_) inputMethod_->selectIME();
                 },
                 // Choosing the mode that runs turns keep-awake off.
                 [this](const MenuAction::SetKeepAwake& a) {
                   pro_->setKeepAwake(pro_->keepAwakeMode() == a.mode ? KeepAwakeMode::off : a.mode);
                 },
                 [this](const MenuAction::ToggleKeepAwakeDisplaySleep&) {
                   pro_->setKeepAwakeAllowsDisplaySleep(!pro_->keepAwakeAllowsDisplaySleep());
                 },
                 [this](const MenuAction::ToggleKeepAwakeLidSleep&) {
                   pro_->setKeepAwakeAllowsLidSleep(!pro_->keepAwakeAllowsLidSleep());
                 },
                 [this](const MenuAction::SetFocusDim& a) { pro_->setFocusDim(a.level); },
                 [this](const MenuAction::ToggleFocus&) { pro_->setFocus(!pro_->focusEnabled()); },
                 [this](const MenuAction::Arrange& a) { pro_->arrange(a.action); },
                 // The status item carries these out itself.
                 [](const MenuAction::OpenSettings&) {},
                 [](const MenuAction::OpenBugReport&) {},
                 [](const MenuAction::OpenFeedback&) {},
                 [](const MenuAction::Quit&) {},
             },
             action.value);
}

}  // namespace pommelbox
