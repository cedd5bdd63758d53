#include "PommelboxUI/RenderUI/PreviewData.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "Platform/Foundation/Uuid.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Keys/KeyEvent.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Diagnostics/ReportDelivering.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Features/LaunchOptions.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/Pro/FunctionKeysSetting.h"
#include "PommelboxUI/RenderUI/PreviewServices.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox::PreviewData {

const InputSourceInfo abc{"com.apple.keylayout.ABC", "ABC", "TISTypeKeyboardLayout", {"en"}, true};
const InputSourceInfo dvorak{"com.apple.keylayout.Dvorak", "Dvorak", "TISTypeKeyboardLayout", {"en"}, true};
const InputSourceInfo korean{
    "com.apple.inputmethod.Korean.390Sebulshik", "세벌식(390)", "TISTypeKeyboardInputMode", {"ko"}, true};
const InputSourceInfo koreanContainer{
    "com.apple.inputmethod.Korean", "한국어", "TISTypeKeyboardInputMethodModeEnabled", {"ko"}, false};
const InputSourceInfo hiragana{
    "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese", "히라가나", "TISTypeKeyboardInputMode", {"ja"}, true};
const InputSourceInfo pinyin{
    "com.apple.inputmethod.SCIM.ITABC", "Pinyin", "TISTypeKeyboardInputMode", {"zh-Hans"}, true};

std::vector<InputSourceInfo> sampleSources() { return {abc, korean, koreanContainer, hiragana, dvorak, pinyin}; }

namespace {

const ShortcutKey sampleShortcut{49, ModifierSet{ModifierKey::rightShift}};

// The previews' system uses no shortcut.
bool noSystemShortcuts(const ShortcutKey&) { return false; }

constexpr const char* appVersion = "0.1.0";

}  // namespace

AppFeatureList modules(const Context& context, const Models& models, std::shared_ptr<StatusMenuModel>* statusMenu) {
  if (!context.services) throw std::invalid_argument("PreviewData: the context lacks its services");
  const LaunchOptions launch{.appVersion = appVersion};
  FeatureServices services(*context.services, launch, StatusMenuModel::create(), [] {},
                           {.switching = models.switching,
                            .diagnostics = models.diagnostics,
                            .shell = models.shell,
                            .functionKeys = FunctionKeysSetting::ephemeral(),
                            .inputMethod = InputMethodController::ephemeral()});
  addFeatures(services);
  if (statusMenu) *statusMenu = services.statusMenu();
  return services.features();
}

PaneTable panes(const Models& models) { return panesOf(models.modules, panePartsOf(models.modules)); }

Models makeModels(const Context& context, ModelArguments arguments) {
  if (!context.services) throw std::invalid_argument("PreviewData: the context lacks its services");
  const std::string folder = context.temporaryFolder + "/pommelbox-preview-" + platform::newUuidString();
  if (context.madeFolders) context.madeFolders->push_back(folder);

  auto directory = std::make_shared<PreviewDirectory>(sampleSources(), arguments.current);
  auto engine = std::make_shared<PreviewEngine>(arguments.state, arguments.shortcut);
  auto permissions = std::make_shared<PreviewSettings>();
  auto preferences = AppPreferences::ephemeral();
  auto recorder = std::make_shared<DiagnosticsRecorder>();
  // As the engine's module hands its engine the recorder.
  engine->setDiagnostics(recorder);

  Models models;
  models.switching = SwitchingModel::create({
      // The rule file is scratch, removed after the run: saved without flushing.
      .store = std::make_shared<RuleStore>(folder + "/config.json", platform::wallClockNow,
                                           platform::AdvisoryLock::Wait{}, platform::files::Flush::none),
      .engine = engine,
      .directory = directory,
      .permissions = permissions,
      .preferences = preferences,
      .systemShortcutConflict = noSystemShortcuts,
  });
  models.diagnostics = DiagnosticsModel::create({
      .switching = models.switching,
      .recorder = recorder,
      .runningApps = arguments.runningApps ? arguments.runningApps : std::make_shared<NoRunningApps>(),
      .reportDelivery = std::make_shared<NoReportDelivery>(),
      .permissions = permissions,
      .environment = context.environment,
      .appVersion = appVersion,
  });
  models.shell = ShellPreferences::create({.loginItem = std::make_shared<PreviewLoginItem>(arguments.login),
                                           .permissions = permissions,
                                           .preferences = preferences});
  // What the modules follow and add, as at the launch.
  models.modules = modules(context, models, &models.statusMenu);
  models.switching->start();
  models.shell->readLaunchStatus();

  // What a refused rule (an unwritable folder) leaves out is simply absent.
  SwitchingModel& switching = *models.switching;
  if (arguments.withShortcutRule) (void)switching.addRule(Trigger::shortcut(sampleShortcut), korean, abc);
  if (arguments.withRules) {
    (void)switching.addRule(ModifierKey::rightCommand, korean, abc);
    (void)switching.addRule(ModifierKey::rightOption, hiragana, abc);
    (void)switching.addRule(ModifierKey::leftControl, dvorak, abc);
    (void)switching.addRule(ModifierKey::leftOption, pinyin, abc);
    std::erase_if(directory->sources, [](const InputSourceInfo& s) { return s.id == pinyin.id; });
    switching.sourcesChanged();
  }
  return models;
}

Models diagnostics(const Context& context, bool withEvents) {
  ModelArguments arguments;
  if (withEvents) arguments.runningApps = std::make_shared<PreviewApps>();
  Models models = makeModels(context, std::move(arguments));
  DiagnosticsModel& model = *models.diagnostics;
  model.setDiagnosticsVisible(true);
  if (!withEvents) return models;

  model.startProbe();
  // On the probe's own clock, so the probe reads the press as received.
  const double t = context.environment.uptime();
  DiagnosticsRecorder& recorder = *model.recorder();
  const ModifierKey command = ModifierKey::rightCommand;
  recorder.record(DiagnosticKind::key(KeyEventKind::modifierDown(command), ModifierSet{command}, KeyVerdict::passed),
                  t);
  recorder.record(DiagnosticKind::key(KeyEventKind::modifierUp(command), ModifierSet{}, KeyVerdict::switchRequested),
                  t + 0.1);
  recorder.record(DiagnosticKind::engine({EngineEvent::Switched{"r", abc.id, korean.id, true, 4.0}}), t + 0.12);
  recorder.record(DiagnosticKind::key(KeyEventKind::keyDown(), ModifierSet{ModifierKey::leftShift}, KeyVerdict::passed),
                  t + 1.5);
  for (const double at : {2.0, 3.0, 4.0})
    recorder.record(DiagnosticKind::engine({EngineEvent::Reset{ResetReason::tapDisabled}}), t + at);
  return models;
}

std::shared_ptr<OnboardingModel> onboarding(const Context& context, OnboardingStep step, EngineState state) {
  ModelArguments arguments;
  arguments.withRules = false;
  arguments.state = state;
  const Models models = makeModels(context, std::move(arguments));
  // What the modules hand the onboarding window at the launch: the input
  // method, whose set-up is the last step.
  auto onboarding = OnboardingModel::create(
      {models.switching, models.shell,
       panePartsOf(models.modules).take(OnboardingWindowSlots::inputMethodSetup)().value_or(nullptr)},
      step);
  onboarding->setTrigger(ModifierKey::rightCommand);
  return onboarding;
}

Models proModels(const Context& context) { return makeModels(context, {}); }

}  // namespace pommelbox::PreviewData
