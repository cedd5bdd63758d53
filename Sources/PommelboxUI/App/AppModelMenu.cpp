// What the menu bar shows of the model, and what its rows do. Nothing here
// keeps state: every read is computed afresh from the published fields and
// the modules' menu parts.

#include <variant>

#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/SystemSettingsOpening.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusItemPresenter.h"

namespace pommelbox {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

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
  // A source a module owns may carry a badge of its own (the app's input
  // method, ready and heard from: its two languages).
  for (const MenuPart& part : menuParts_) {
    if (!part.sourceBadge) continue;
    if (auto own = part.sourceBadge(*current)) return own;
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
  StatusIndicators indicators;
  for (const MenuPart& part : menuParts_)
    if (part.indicate) part.indicate(indicators);
  const StatusLine status = statusLine();
  std::string tooltip = status == StatusLine::ok || status == StatusLine::paused
                            ? indicators.tooltip(currentSourceName())
                            : MenuBuilder::statusTitle(status);
  return StatusItemPresenter::appearance(status, showSourceLabel_.get(), currentSourceLabel(), currentSourcePair(),
                                         indicators, std::move(tooltip));
}

MenuState AppModel::menuState() const {
  MenuState state;
  state.engineEnabled = engineEnabled_.get();
  state.status = statusLine();
  state.currentInputName = currentSourceName();
  for (const Rule& rule : rules_.get()) state.ruleLines.push_back(ruleLine(rule));
  state.launchAtLogin = launchStatus_.get() == LoginItemStatus::enabled;
  for (const MenuPart& part : menuParts_)
    if (part.fill) part.fill(state);
  return state;
}

void AppModel::perform(const MenuAction& action) {
  // The feature rows go to every module's part, which carries out its own.
  const auto forward = [this, &action] {
    for (const MenuPart& part : menuParts_)
      if (part.perform) part.perform(action);
  };
  // One handler per action and no catch-all: an action added without its
  // handler here does not compile.
  std::visit(Overloaded{
                 [this](const MenuAction::ToggleEngine&) { setEngineEnabled(!engineEnabled_.get()); },
                 // Approval pending and unavailable ask to enable as well.
                 [this](const MenuAction::ToggleLaunchAtLogin&) {
                   setLaunchAtLogin(launchStatus_.get() != LoginItemStatus::enabled);
                 },
                 [this](const MenuAction::OpenPrivacySettings&) { settings_->openInputMonitoring(); },
                 [this](const MenuAction::OpenAccessibilitySettings&) { settings_->openAccessibility(); },
                 [&forward](const MenuAction::SetAudioOutput&) { forward(); },
                 [&forward](const MenuAction::SetAudioInput&) { forward(); },
                 [&forward](const MenuAction::ToggleFunctionKeys&) { forward(); },
                 [&forward](const MenuAction::ToggleCat&) { forward(); },
                 [&forward](const MenuAction::ToggleWindowsKeys&) { forward(); },
                 [&forward](const MenuAction::SetIMEPrimary&) { forward(); },
                 [&forward](const MenuAction::ToggleIMEAutoConvert&) { forward(); },
                 [&forward](const MenuAction::SetUpIME&) { forward(); },
                 [&forward](const MenuAction::SelectIME&) { forward(); },
                 [&forward](const MenuAction::SetKeepAwake&) { forward(); },
                 [&forward](const MenuAction::ToggleKeepAwakeDisplaySleep&) { forward(); },
                 [&forward](const MenuAction::ToggleKeepAwakeLidSleep&) { forward(); },
                 [&forward](const MenuAction::SetFocusDim&) { forward(); },
                 [&forward](const MenuAction::ToggleFocus&) { forward(); },
                 [&forward](const MenuAction::Arrange&) { forward(); },
                 // The status item carries these out itself.
                 [](const MenuAction::OpenSettings&) {},
                 [](const MenuAction::OpenBugReport&) {},
                 [](const MenuAction::OpenFeedback&) {},
                 [](const MenuAction::Quit&) {},
             },
             action.value);
}

}  // namespace pommelbox
