// What the menu bar shows of the model, and what its rows do. Nothing here
// keeps state: every read is computed afresh from the published fields and
// the controllers.

#include <type_traits>

#include "PommelboxCore/PommelIMEBridge.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/SystemSettingsOpening.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusItemPresenter.h"
#include "PommelboxUI/Switching/FunctionKeysControlling.h"
#include "PommelboxUI/Switching/InputMethodControlling.h"
#include "PommelboxUI/Switching/WindowsKeysControlling.h"

namespace pommelbox {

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
  // The tool features draw no keep-awake or focus marks in this build.
  const StatusIndicators indicators = StatusIndicators::none();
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
  state.windowsKeysEnabled = windowsKeys_ && windowsKeys_->isEnabled();
  state.functionKeysStandard = functionKeys_ && functionKeys_->standard();
  state.catEnabled = catSettings_ && catSettings_->enabled();
  if (audio_) state.audio = audio_->state();
  return state;
}

void AppModel::perform(const MenuAction& action) {
  std::visit(
      [this](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, MenuAction::SetAudioOutput>) {
          if (audio_) (void)audio_->setDefaultOutput(a.uid);
        } else if constexpr (std::is_same_v<A, MenuAction::SetAudioInput>) {
          if (audio_) (void)audio_->setDefaultInput(a.uid);
        } else if constexpr (std::is_same_v<A, MenuAction::ToggleEngine>) {
          setEngineEnabled(!engineEnabled_.get());
        } else if constexpr (std::is_same_v<A, MenuAction::ToggleLaunchAtLogin>) {
          // Approval pending and unavailable ask to enable as well.
          setLaunchAtLogin(launchStatus_.get() != LoginItemStatus::enabled);
        } else if constexpr (std::is_same_v<A, MenuAction::ToggleFunctionKeys>) {
          if (functionKeys_) functionKeys_->set(!functionKeys_->standard());
        } else if constexpr (std::is_same_v<A, MenuAction::ToggleCat>) {
          if (catSettings_) catSettings_->setEnabled(!catSettings_->enabled());
        } else if constexpr (std::is_same_v<A, MenuAction::OpenPrivacySettings>) {
          settings_->openInputMonitoring();
        } else if constexpr (std::is_same_v<A, MenuAction::OpenAccessibilitySettings>) {
          settings_->openAccessibility();
        } else if constexpr (std::is_same_v<A, MenuAction::ToggleWindowsKeys>) {
          if (windowsKeys_) windowsKeys_->setEnabled(!windowsKeys_->isEnabled());
        } else if constexpr (std::is_same_v<A, MenuAction::SetIMEPrimary>) {
          if (inputMethod_) inputMethod_->selectPrimary(a.sourceId);
        } else if constexpr (std::is_same_v<A, MenuAction::ToggleIMEAutoConvert>) {
          // A state not heard yet counts as on, the input method's default.
          if (inputMethod_) {
            const auto state = inputMethod_->state();
            inputMethod_->setAutoConvert(state ? !state->autoConvert : false);
          }
        } else if constexpr (std::is_same_v<A, MenuAction::SetUpIME>) {
          if (inputMethod_) inputMethod_->setUp();
        } else if constexpr (std::is_same_v<A, MenuAction::SelectIME>) {
          if (inputMethod_) inputMethod_->selectIME();
        }
        // Keep-awake, focus dimming and window actions belong to tool
        // features this build does not have: those rows do nothing.
        // Settings, the bug report, feedback and quit are the status item's
        // own.
      },
      action.value);
}

}  // namespace pommelbox
