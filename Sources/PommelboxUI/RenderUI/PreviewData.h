#pragma once
// The render tool's sample data and the models its pictures are drawn
// over: the app's real models (the switching model started, the
// diagnostics, the shell's preferences) over the preview services
// (PreviewServices.h), shown by the app's own feature modules
// (FeatureList.h), each built by its own create() once per set of models
// over the context's platform services and shown these models in place of
// its own (FeatureServices::PreviewModels, with a function-key mode that
// cannot be read and an input method not carried), so the pictures show
// the app's own views driven by its own logic while nothing reaches the
// machine or the user's settings.
//
// Every build writes its rules to "config.json" in a new folder
// "pommelbox-preview-<UUID>" in the context's temporary folder (the render
// tool's own), named in Context::madeFolders for whoever removes them. A
// build that cannot write there still gives a model, without rules.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PommelboxCore/Engine/EngineState.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxUI/Diagnostics/DiagnosticsEnvironment.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/PaneRegistration.h"
#include "PommelboxUI/Shared/LoginItemStatus.h"

namespace platform {
class PlatformServices;
}

namespace pommelbox {

class DiagnosticsModel;
class OnboardingModel;
class RunningAppsProviding;
class ShellPreferences;
class StatusMenuModel;
class SwitchingModel;
enum class OnboardingStep : std::uint8_t;

namespace PreviewData {

// What the previews are built over.
struct Context {
  // What the modules are made over, with its defaults in memory.
  platform::PlatformServices* services = nullptr;
  // Where each build's rule folder goes.
  std::string temporaryFolder;
  // The diagnostics' clocks; the sample recording is timed by its uptime.
  DiagnosticsEnvironment environment;
  // Each build's rule folder is appended here, when given.
  std::vector<std::string>* madeFolders = nullptr;
};

extern const InputSourceInfo abc;
extern const InputSourceInfo dvorak;
extern const InputSourceInfo korean;
extern const InputSourceInfo koreanContainer;
extern const InputSourceInfo hiragana;
extern const InputSourceInfo pinyin;
// The six, in the order the preview directory lists them.
std::vector<InputSourceInfo> sampleSources();

struct ModelArguments {
  // The four sample tap rules, after which pinyin leaves the directory.
  bool withRules = true;
  // What the preview engine reports for ever.
  EngineState state = EngineState::running();
  LoginItemStatus login = LoginItemStatus::enabled;
  std::optional<std::string> current = std::string("com.apple.inputmethod.Korean.390Sebulshik");
  ShortcutStatus shortcut = ShortcutStatus::notNeeded;
  // Right Shift + Space toggling korean and abc, before the tap rules.
  bool withShortcutRule = false;
  // Null: a NoRunningApps.
  std::shared_ptr<RunningAppsProviding> runningApps;
};

// The models of one preview, as the app's modules own them.
struct Models {
  std::shared_ptr<SwitchingModel> switching;
  std::shared_ptr<DiagnosticsModel> diagnostics;
  std::shared_ptr<ShellPreferences> shell;
  // With the part of every module made for the preview.
  std::shared_ptr<StatusMenuModel> statusMenu;
  // Those modules, which follow the switching model and label its sources
  // for as long as they live.
  AppFeatureList modules;
};

// The app's modules, each made for a preview over the context's services
// and `models` (their own modules aside), as the app's launch has them,
// each with its part in a status menu of their own, handed out through
// `statusMenu` when given. What the modules hand out keeps what it needs
// alive.
AppFeatureList modules(const Context& context, const Models& models,
                       std::shared_ptr<StatusMenuModel>* statusMenu = nullptr);
// The settings window's panes, as the app lists them: those of
// `models.modules`.
PaneTable panes(const Models& models);
// A started switching model with the sample sources and the rules asked
// for, and the others beside it.
Models makeModels(const Context& context, ModelArguments arguments);
// With the diagnostics shown; with events, a started probe and a sample
// recording of seven entries that gives one warning.
Models diagnostics(const Context& context, bool withEvents);
// The onboarding at `step` over models without rules whose engine reports
// `state`; right Command chosen as the trigger.
std::shared_ptr<OnboardingModel> onboarding(const Context& context, OnboardingStep step, EngineState state);
// The models of the tool panes: the sample rules, the tool features as the
// standard defaults hold them.
Models proModels(const Context& context);

}  // namespace PreviewData
}  // namespace pommelbox
