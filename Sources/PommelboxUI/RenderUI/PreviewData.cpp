#include "PommelboxUI/RenderUI/PreviewData.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "Platform/Foundation/Uuid.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/KeyEvent.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/App/FeatureServices.h"
#include "PommelboxUI/App/LaunchOptions.h"
#include "PommelboxUI/Diagnostics/ReportDelivering.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/RenderUI/PreviewServices.h"
#include "PommelboxUI/Settings/AppPreferences.h"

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

// The app's modules, each made for a preview over the context's services,
// with the model `buildModel` gives between them, as the app's launch has
// it. What the modules hand out keeps what it needs alive.
AppFeatureList previewFeatures(const Context& context, std::shared_ptr<InputSourceDirectory> directory,
                               const std::function<std::shared_ptr<AppModel>(const AppFeatureList&)>& buildModel) {
  if (!context.services) throw std::invalid_argument("PreviewData: the context lacks its services");
  const LaunchOptions launch{.preview = true};
  FeatureServices services(*context.services, launch, std::move(directory), [] {});
  AppFeatureList features;
  addFeatures(services,
              {.added = [&features](const std::shared_ptr<AppFeature>& feature) { features.push_back(feature); },
               .buildModel = [&] { return buildModel(services.features()); }});
  return features;
}

// The modules made for a preview over a model made already.
AppFeatureList previewFeatures(const Context& context, const std::shared_ptr<AppModel>& model) {
  return previewFeatures(context, std::make_shared<PreviewDirectory>(sampleSources(), model->currentSourceID()),
                         [&model](const AppFeatureList& modules) {
                           for (const auto& module : modules) module->modelBuilt(model);
                           return model;
                         });
}

}  // namespace

PaneTable panes(const Context& context, const std::shared_ptr<AppModel>& model) {
  const AppFeatureList features = previewFeatures(context, model);
  return panesOf(features, panePartsOf(features));
}

std::shared_ptr<AppModel> makeModel(const Context& context, ModelArguments arguments) {
  if (!context.services) throw std::invalid_argument("PreviewData: the context lacks its services");
  const std::string folder = context.temporaryFolder + "/pommelbox-preview-" + platform::newUuidString();
  if (context.madeFolders) context.madeFolders->push_back(folder);

  auto directory = std::make_shared<PreviewDirectory>(sampleSources(), arguments.current);
  auto engine = std::make_shared<PreviewEngine>(arguments.state, arguments.shortcut);

  std::shared_ptr<AppModel> model;
  previewFeatures(context, directory, [&](const AppFeatureList& modules) {
    AppModel::Dependencies d;
    // The rule file is scratch, removed after the run: saved without flushing.
    d.store = std::make_shared<RuleStore>(folder + "/config.json", platform::wallClockNow,
                                          platform::AdvisoryLock::Wait{}, platform::files::Flush::none);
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
    // What the modules give the model, as at the launch; the preview's
    // engine stands in for theirs.
    for (const auto& module : modules) module->contribute(d);
    d.engine = engine;
    model = AppModel::create(std::move(d));
    for (const auto& module : modules) module->modelBuilt(model);
    return model;
  });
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
  auto model = makeModel(context, std::move(arguments));
  // What the modules hand the onboarding window at the launch: the input
  // method, whose set-up is the last step.
  OnboardingWindowController::Dependencies handed;
  panePartsOf(previewFeatures(context, model)).fill(handed);
  auto onboarding = OnboardingModel::create(std::move(model), step, std::move(handed.inputMethod));
  onboarding->setTrigger(ModifierKey::rightCommand);
  return onboarding;
}

std::shared_ptr<AppModel> proModel(const Context& context) { return makeModel(context, {}); }

}  // namespace pommelbox::PreviewData
