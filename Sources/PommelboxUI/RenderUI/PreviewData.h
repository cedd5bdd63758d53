#pragma once
// The render tool's sample data and the models its pictures are drawn
// over: the app's own feature modules (FeatureList.h), each built by its
// own create() once per preview, as at the launch, over a simulated machine
// made for that preview alone, in the state the preview shows (Machine:
// the engine's taps refused for a missing permission, the shortcut tap
// unavailable, the login item waiting for approval, keyboard tools
// running), so the pictures show the app's own views driven by its own
// logic while nothing reaches the machine or the user's settings. Every
// machine has the six sample sources, a function-key mode that cannot be
// read and no resources (no input method carried, so none is offered) and
// keeps its defaults in memory, a copy of the user's when the tool shows the
// user's settings, but for those every picture fixes: switching on, the
// source label shown, the onboarding not done, no guest rule, the input
// method's settings at their defaults, no stored function-key mode and no
// system shortcut for the input sources.
//
// A machine is the preview's alone, and the models built over it own it:
// its home (with the modules' stores), config home and runtime folder are
// a folder of its own in the machines' folder (the render tool's own), and
// its settings, login item, sources and rules start afresh. Whatever a
// preview is made to do (its login item set, switching turned off, a rule
// added, a report saved, a notification posted) reaches none of the user's
// files, login item or running programs, nor the next preview. Only the six
// sample sources and the user's settings the machines start from are
// common to all of them.
//
// While a preview is built, what its machine refuses on purpose (the event
// taps the preview shows refused) is not logged: the log would speak of the
// user's machine. Everything else is logged as ever; the user's settings
// are read once for all the machines of one Machines, so a damaged file is
// named once.
//
// Every build writes its rules to "config.json" in a new folder
// "pommelbox-preview-<UUID>" in the context's temporary folder (the render
// tool's own), named in Context::madeFolders for whoever removes them. A
// build that cannot write there still gives a model, without rules.
//
// Main thread only.

#include <compare>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxUI/Diagnostics/DiagnosticsEnvironment.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/PaneRegistration.h"
#include "PommelboxUI/Shared/LoginItemStatus.h"

namespace platform {
class DefaultsSeed;
class PlatformServices;
}  // namespace platform

namespace pommelbox {

class DiagnosticsModel;
class OnboardingModel;
class ShellPreferences;
class StatusMenuModel;
class SwitchingModel;
enum class OnboardingStep : std::uint8_t;

namespace PreviewData {

// The state of the simulated machine a preview is drawn over.
struct Machine {
  // The system refuses the engine's taps: the engine is held back, a
  // permission missing (the permissions still read as granted).
  bool permissionMissing = false;
  // It refuses the shortcut tap: shortcut rules cannot run.
  bool shortcutTapUnavailable = false;
  // What the system reports of the login item, until the preview sets it.
  LoginItemStatus login = LoginItemStatus::enabled;
  // Finder and two keyboard tools the diagnostics know run beside the app.
  bool keyboardToolsRunning = false;
  // clang-tidy 14 reads the literal 0 of the defaulted comparison of the
  // enumeration member as a null pointer.
  // NOLINTNEXTLINE(modernize-use-nullptr)
  auto operator<=>(const Machine&) const = default;
};

// Makes the machines the previews are drawn over: a new one at every ask,
// in a folder of its own ("m<n>", with "home", "config" and "run") in the
// machines' folder, its defaults starting from the user's settings as this
// object first read them. Keeps none of them.
class Machines {
 public:
  struct Options {
    // Where each machine's folder goes. Short: a program of the app's
    // listens in a machine's runtime folder, and a socket's path is short.
    std::string folder;
    // The user's preferences folder: the defaults start as a copy of the
    // user's files there (the render tool shows the user's settings) but
    // for those the pictures fix, and are never written back. Empty: they
    // start empty.
    std::string defaultsSeedFolder;
  };
  explicit Machines(Options options);
  ~Machines();
  Machines(const Machines&) = delete;
  Machines& operator=(const Machines&) = delete;

  // A new machine in that state, its main run loop bound to the calling
  // thread.
  std::shared_ptr<platform::PlatformServices> make(const Machine& machine);

 private:
  Options options_;
  std::shared_ptr<platform::DefaultsSeed> seed_;
  std::size_t made_ = 0;
};

// What the previews are built over.
struct Context {
  // What the folders and services below belong to, when they go once
  // nothing built over them is left (the render tool's folder and
  // services): every copy of the context keeps it, and every preview
  // built keeps it past its machine. First, so a context lets it go last.
  std::shared_ptr<const void> keep;
  // The machines the modules are made over.
  std::shared_ptr<Machines> machines;
  // Where each build's rule folder goes.
  std::string temporaryFolder;
  // The diagnostics' clocks; the sample recording is timed by its uptime.
  DiagnosticsEnvironment environment;
  // Each build's rule folder is appended here, when given.
  std::shared_ptr<std::vector<std::string>> madeFolders;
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
  // The four sample tap rules, after which pinyin is disabled.
  bool withRules = true;
  // The machine's state.
  Machine machine;
  // Selected before the modules are built.
  std::string current = "com.apple.inputmethod.Korean.390Sebulshik";
  // Right Shift + Space toggling korean and abc, before the tap rules.
  bool withShortcutRule = false;
};

// The models of one preview, as the app's modules own them, with the
// machine they are built over. Each pointer here shares in the whole
// preview: any one of them, or any copy, keeps the machine and every model
// and module alive, and whichever goes last takes the models and modules
// down before the machine, in whatever order they go. A view drawn over
// them keeps them (View::keeping) where nothing else does.
struct Models {
  // The preview's own machine.
  std::shared_ptr<platform::PlatformServices> platform;
  // The state that machine started in.
  Machine machine;
  std::shared_ptr<SwitchingModel> switching;
  std::shared_ptr<DiagnosticsModel> diagnostics;
  std::shared_ptr<ShellPreferences> shell;
  // With the part of every module made for the preview.
  std::shared_ptr<StatusMenuModel> statusMenu;
  // Those modules, which follow the switching model and label its sources
  // for as long as they live.
  AppFeatureList modules;
  // The onboarding window's model, when the preview shows it.
  std::shared_ptr<OnboardingModel> onboarding;

  // Every member, in order, for what must reach each of them: a member
  // left out here fails to compile where they are handed out.
  auto members() const {
    return std::tie(platform, machine, switching, diagnostics, shell, statusMenu, modules, onboarding);
  }
};

// The settings window's panes, as the app lists them: those of
// `models.modules`.
PaneTable panes(const Models& models);
// The app's modules over a new machine in the state asked for, as the
// launch builds them, the current source selected; then the switching
// model started (its rule file in a new folder), the login item read and
// the rules asked for added.
Models makeModels(const Context& context, ModelArguments arguments);
// With the diagnostics shown; with events, keyboard tools running, a
// started probe and a sample recording of seven entries that gives one
// warning.
Models diagnostics(const Context& context, bool withEvents);
// The onboarding at `step` (Models::onboarding) over models without rules
// on `machine`; right Command chosen as the trigger.
Models onboarding(const Context& context, OnboardingStep step, Machine machine = {});
// The models of the tool panes: the sample rules, the tool features as the
// standard defaults hold them.
Models proModels(const Context& context);

}  // namespace PreviewData
}  // namespace pommelbox
