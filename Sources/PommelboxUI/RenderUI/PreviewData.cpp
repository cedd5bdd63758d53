#include "PommelboxUI/RenderUI/PreviewData.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/KeyEvent.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/AudioFeature.h"
#include "PommelboxUI/App/BatteryFeature.h"
#include "PommelboxUI/App/CatFeature.h"
#include "PommelboxUI/App/ConnectionHistoryFeature.h"
#include "PommelboxUI/App/DeviceProfilesFeature.h"
#include "PommelboxUI/App/DrawerFeature.h"
#include "PommelboxUI/App/EngineFeature.h"
#include "PommelboxUI/App/FunctionKeysFeature.h"
#include "PommelboxUI/App/InputMethodFeature.h"
#include "PommelboxUI/App/MouseButtonsFeature.h"
#include "PommelboxUI/App/ToolFeatures.h"
#include "PommelboxUI/App/TypoCorrectionFeature.h"
#include "PommelboxUI/App/WindowsKeysFeature.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/Audio/AudioProfileController.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Devices/ConnectedDeviceList.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/Diagnostics/ReportDelivering.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Pro/FunctionKeysSetting.h"
#include "PommelboxUI/Pro/MouseButtonsSetting.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/RenderUI/PreviewServices.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"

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

std::shared_ptr<ProController> ephemeralPro(const Context& context) {
  return ProController::ephemeral(*context.standard, *context.mainLoop);
}

}  // namespace

PaneTable panes(const Context& context, const std::shared_ptr<AppModel>& model) {
  PaneParts parts;
  WindowsKeysFeature::addPaneParts(parts, WindowsKeysController::ephemeral());
  FunctionKeysFeature::addPaneParts(parts, FunctionKeysSetting::ephemeral());
  AudioFeature::addPaneParts(parts, AudioShortcutController::ephemeral(), model->eventMonitors(), noSystemShortcuts);
  MouseButtonsFeature::addPaneParts(parts, MouseButtonsSetting::ephemeral());
  TypoCorrectionFeature::addPaneParts(parts, TypoCorrectionController::ephemeral(*context.mainQueue));
  InputMethodFeature::addPaneParts(parts, InputMethodController::ephemeral());
  ConnectionHistoryFeature::addPaneParts(parts, ConnectionHistoryRecorder::ephemeral());

  PaneTable table = EngineFeature::panes(model, parts);
  const auto add = [&table](PaneTable more) { std::ranges::move(more, std::back_inserter(table)); };
  add(AppWindowsFeature::panes(model, parts, {}));
  add(ToolFeatures::panes(ephemeralPro(context), model->eventMonitors(), AppModel::privacyPanes(model), parts));
  // No drawer, file search or notes: their pane shows empty.
  table.push_back(DrawerFeature::pane(nullptr, model->eventMonitors(), noSystemShortcuts, parts));
  table.push_back(AudioFeature::pane(AudioProfileController::ephemeral()));
  table.push_back(DeviceProfilesFeature::pane(ConnectedDeviceList::ephemeral(*context.mainQueue),
                                              DeviceProfileController::ephemeral(), parts));
  table.push_back(BatteryFeature::pane(BatteryMonitor::ephemeral(*context.mainQueue)));
  table.push_back(CatFeature::pane(CatCoordinator::ephemeral(*context.mainLoop, *context.mainQueue)));
  return table;
}

std::shared_ptr<AppModel> makeModel(const Context& context, ModelArguments arguments) {
  if (!context.standard || !context.mainLoop || !context.mainQueue)
    throw std::invalid_argument("PreviewData: the context lacks its services");
  const std::string folder = context.temporaryFolder + "/pommelbox-preview-" + platform::newUuidString();
  if (context.madeFolders) context.madeFolders->push_back(folder);

  auto directory = std::make_shared<PreviewDirectory>(sampleSources(), arguments.current);
  auto engine = std::make_shared<PreviewEngine>(arguments.state, arguments.shortcut);

  AppModel::Dependencies d;
  // The rule file is scratch, removed after the run: saved without flushing.
  d.store = std::make_shared<RuleStore>(folder + "/config.json", platform::wallClockNow, platform::AdvisoryLock::Wait{},
                                        platform::files::Flush::none);
  d.engine = engine;
  d.directory = directory;
  d.loginItem = std::make_shared<PreviewLoginItem>(arguments.login);
  d.settings = std::make_shared<PreviewSettings>();
  d.preferences = AppPreferences::ephemeral();
  d.appVersion = "0.1.0";
  d.systemShortcutConflict = noSystemShortcuts;
  d.diagnostics = std::make_shared<DiagnosticsRecorder>();
  d.runningApps = arguments.runningApps ? arguments.runningApps : std::make_shared<NoRunningApps>();
  d.reportDelivery = std::make_shared<NoReportDelivery>();
  d.environment = context.environment;
  // What the modules give the model, each over an ephemeral object, as
  // their panes are made.
  ToolFeatures::contribute(d, arguments.pro ? arguments.pro : ephemeralPro(context));
  d.menuParts.push_back(CatFeature::menuPart(CatCoordinator::ephemeral(*context.mainLoop, *context.mainQueue)));
  WindowsKeysFeature::contribute(d, WindowsKeysController::ephemeral());
  TypoCorrectionFeature::contribute(d, TypoCorrectionController::ephemeral(*context.mainQueue));
  InputMethodFeature::contribute(d, InputMethodController::ephemeral());
  FunctionKeysFeature::contribute(d, FunctionKeysSetting::ephemeral());
  AudioFeature::contribute(d, std::make_shared<NoAudioDeviceService>());
  auto model = AppModel::create(std::move(d));
  model->start();

  // What a refused rule (an unwritable folder) leaves out is simply absent.
  if (arguments.withShortcutRule) (void)model->addRule(Trigger::shortcut(sampleShortcut), korean, abc);
  if (arguments.withRules) {
    (void)model->addRule(ModifierKey::rightCommand, korean, abc);
    (void)model->addRule(ModifierKey::rightOption, hiragana, abc);
    (void)model->addRule(ModifierKey::leftControl, dvorak, abc);
    (void)model->addRule(ModifierKey::leftOption, pinyin, abc);
    std::erase_if(directory->sources, [](const InputSourceInfo& s) { return s.id == pinyin.id; });
    model->sourcesChanged();
  }
  return model;
}

std::shared_ptr<AppModel> diagnostics(const Context& context, bool withEvents) {
  ModelArguments arguments;
  if (withEvents) arguments.runningApps = std::make_shared<PreviewApps>();
  auto model = makeModel(context, std::move(arguments));
  model->setDiagnosticsVisible(true);
  if (!withEvents) return model;

  model->startProbe();
  // On the probe's own clock, so the probe reads the press as received.
  const double t = context.environment.uptime();
  DiagnosticsRecorder& recorder = *model->diagnostics();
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
  return model;
}

std::shared_ptr<OnboardingModel> onboarding(const Context& context, OnboardingStep step, EngineState state) {
  ModelArguments arguments;
  arguments.withRules = false;
  arguments.state = state;
  auto onboarding =
      OnboardingModel::create(makeModel(context, std::move(arguments)), step, InputMethodController::ephemeral());
  onboarding->setTrigger(ModifierKey::rightCommand);
  return onboarding;
}

std::shared_ptr<AppModel> proModel(const Context& context) {
  ModelArguments arguments;
  arguments.pro = ephemeralPro(context);
  return makeModel(context, std::move(arguments));
}

}  // namespace pommelbox::PreviewData
