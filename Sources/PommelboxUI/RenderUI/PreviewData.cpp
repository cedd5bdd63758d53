#include "PommelboxUI/RenderUI/PreviewData.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DefaultsSeed.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/Keys/KeyEvent.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Features/LaunchOptions.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"
#include "PommelboxUI/InputMethod/InputMethodSettings.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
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

constexpr const char* appVersion = "0.1.0";

// Finder, which the diagnostics know nothing of, and two keyboard tools
// they do know.
std::vector<platform::RunningApplication> keyboardTools() {
  std::vector<platform::RunningApplication> apps;
  for (const char* id : {"com.apple.finder", "org.pqrs.Karabiner-Elements.Settings", "com.raycast.macos"})
    apps.push_back({.bundleIdentifier = std::string(id)});
  return apps;
}

// The settings the pictures fix whatever the user chose, as every preview
// shows them: switching on, the source label shown, the onboarding not done,
// no guest rule, the input method's choice at its default and none of its
// own settings, no function-key mode to fall back on, and the system using
// no shortcut for the input sources. The user's other settings show as the
// user has them.
void leaveTheFixedSettingsAtTheirDefaults(platform::PlatformServices& os) {
  platform::DefaultsDomain& standard = *os.standardDefaults();
  for (const char* key : {AppPreferences::showCurrentSourceLabelKey, AppPreferences::engineEnabledKey,
                          AppPreferences::onboardingCompletedKey, AppPreferences::guestPrimaryRuleIdKey,
                          InputMethodSettings::selectOnToggleKey})
    (void)standard.remove(key);
  (void)os.globalDefaults()->remove(LiveFunctionKeyMode::preference);
  if (const auto ime = os.defaultsSuite(std::string(PommelIMEBridge::bundleID)))
    for (const std::string& key : ime->keys()) (void)ime->remove(key);
  if (const auto hotKeys = os.foreignDefaults(SystemShortcutConflict::domainName)) {
    platform::PlistValue::Dictionary off;
    for (const auto& [id, entry] : SystemShortcutConflict::stockDefaults())
      off[id] = platform::PlistValue::Dictionary{{"enabled", platform::PlistValue(std::int64_t{0})}};
    (void)hotKeys->set("AppleSymbolicHotKeys", platform::PlistValue(std::move(off)));
  }
}

// The machine refuses the event taps a preview shows refused, and the tap
// logs each refusal as it would on the user's machine; a preview says
// nothing of the user's machine, so those lines go nowhere while the
// preview is built. Everything else goes where it always goes: a text
// table that cannot be read is as much the tool's error as the app's.
class QuietRefusals {
 public:
  explicit QuietRefusals(const Machine& machine) {
    if (!machine.permissionMissing && !machine.shortcutTapUnavailable) return;
    // Taken before the filter goes in, so no record finds it unset; one
    // logged in between goes to the standard sink.
    previous_ = std::make_shared<const platform::LogSink>(platform::setLogSink(nullptr));
    platform::setLogSink([previous = previous_](const platform::LogRecord& record) {
      if (record.category != "ActiveTap") (*previous)(record);
    });
  }
  ~QuietRefusals() {
    if (previous_) platform::setLogSink(*previous_);
  }
  QuietRefusals(const QuietRefusals&) = delete;
  QuietRefusals& operator=(const QuietRefusals&) = delete;

 private:
  std::shared_ptr<const platform::LogSink> previous_;
};

// The registry's source of that id, enabled or not.
std::optional<platform::InputSourceHandle> handleOf(platform::InputSourceRegistry& registry, const std::string& id) {
  const auto found = registry.list({std::nullopt, id}, true);
  if (!found || found->empty()) return std::nullopt;
  return found->front();
}

// What the machine's system reports of the login item until the preview
// registers or unregisters it.
platform::LoginItem::Status systemStatus(LoginItemStatus status) {
  switch (status) {
    case LoginItemStatus::enabled: return platform::LoginItem::Status::enabled;
    case LoginItemStatus::disabled: return platform::LoginItem::Status::notRegistered;
    case LoginItemStatus::requiresApproval: return platform::LoginItem::Status::requiresApproval;
    case LoginItemStatus::unavailable: break;
  }
  return platform::LoginItem::Status::notFound;
}

}  // namespace

Machines::Machines(Options options)
    : options_(std::move(options)),
      seed_(options_.defaultsSeedFolder.empty()
                ? nullptr
                : std::make_shared<platform::DefaultsSeed>(options_.defaultsSeedFolder)) {}

Machines::~Machines() = default;

std::shared_ptr<platform::PlatformServices> Machines::make(const Machine& machine) {
  std::vector<platform::PlistValue::Dictionary> sources;
  for (const InputSourceInfo& source : sampleSources()) sources.push_back(InputSourceCatalog::registryEntry(source));
  // A folder of this machine's own, under a name no machine took before;
  // what is in it is made by whatever first keeps something there: the
  // modules' stores, the login item's entry, a saved report, the
  // notifications' sockets. Should it not be made, those fail as they would
  // on a machine without room, and say so.
  std::string own;
  do {
    own = platform::files::join(options_.folder, "m" + std::to_string(made_++));
  } while (platform::files::exists(own));
  (void)platform::files::createPrivateDirectories(own);
  auto made = std::make_shared<platform::PlatformServices>(platform::PlatformServices::Options{
      .ephemeralDefaults = true,
      .defaultsSeed = seed_,
      .runtimeFolder = platform::files::join(own, "run"),
      .homeFolder = platform::files::join(own, "home"),
      .configHomeFolder = platform::files::join(own, "config"),
      // Neither made nor read: the previews carry no input method (one
      // would be asked by running it) and find none installed.
      .resourcesFolder = platform::files::join(own, "No Resources"),
      .inputMethodsFolder = platform::files::join(own, "No Input Methods"),
      .applicationName = "Pommelbox",
      .inputSources = std::move(sources),
      .eventTapsRefused = machine.permissionMissing,
      .activeEventTapsRefused = machine.shortcutTapUnavailable,
      .loginItemStatus = systemStatus(machine.login),
      .hidParametersUnreadable = true,
      .runningApplications =
          machine.keyboardToolsRunning ? keyboardTools() : std::vector<platform::RunningApplication>{},
  });
  made->bindMainThread();
  leaveTheFixedSettingsAtTheirDefaults(*made);
  return made;
}

PaneTable panes(const Models& models) { return panesOf(models.modules, panePartsOf(models.modules)); }

namespace {

// One preview as built: its models as they own one another, and what the
// context's folders belong to. What Models hands out shares in all of it;
// the last to go takes it down in this order: the onboarding, the modules
// and models, the machine (first in Models), then `keep`.
struct Built {
  std::shared_ptr<const void> keep;
  Models own;
};

// A member of what `built` holds, sharing in the whole of it.
template <class T>
std::shared_ptr<T> shareIn(const std::shared_ptr<Built>& built, const std::shared_ptr<T>& part) {
  return part ? std::shared_ptr<T>(built, part.get()) : std::shared_ptr<T>();
}
AppFeatureList shareIn(const std::shared_ptr<Built>& built, const AppFeatureList& modules) {
  AppFeatureList shared;
  for (const auto& module : modules) shared.push_back(shareIn(built, module));
  return shared;
}
Machine shareIn(const std::shared_ptr<Built>& /*built*/, const Machine& machine) { return machine; }

// How many members the aggregate T has: the most initialisers T{...} takes.
struct AnyMember {
  template <class T>
  operator T() const;  // NOLINT(google-explicit-constructor): only ever asked whether it converts
};
template <class T, std::size_t... I>
constexpr bool takesInitialisers(std::index_sequence<I...> /*count*/) {
  return requires { T{(void(I), AnyMember{})...}; };
}
template <class T, std::size_t N = 0>
constexpr std::size_t memberCount() {
  if constexpr (takesInitialisers<T>(std::make_index_sequence<N + 1>{})) {
    return memberCount<T, N + 1>();
  } else {
    return N;
  }
}
static_assert(memberCount<Models>() == std::tuple_size_v<decltype(std::declval<const Models&>().members())>,
              "Models::members() must list every member of Models");

// What `built` holds, every pointer sharing in the whole of it. Nothing of
// the preview may keep one: it would keep itself.
Models handOut(const std::shared_ptr<Built>& built) {
  return std::apply([&built](const auto&... member) { return Models{shareIn(built, member)...}; },
                    built->own.members());
}

std::shared_ptr<Built> build(const Context& context, const ModelArguments& arguments) {
  if (!context.machines) throw std::invalid_argument("PreviewData: the context lacks its machines");
  const QuietRefusals quiet(arguments.machine);
  auto built = std::make_shared<Built>();
  built->keep = context.keep;
  Models& own = built->own;
  own.platform = context.machines->make(arguments.machine);
  own.machine = arguments.machine;
  platform::PlatformServices& os = *own.platform;
  const std::string folder = context.temporaryFolder + "/pommelbox-preview-" + platform::newUuidString();
  if (context.madeFolders) context.madeFolders->push_back(folder);

  platform::InputSourceRegistry& registry = *os.inputSources();
  if (const auto handle = handleOf(registry, arguments.current)) (void)registry.select(*handle);

  // The rule file is scratch, removed after the run.
  const LaunchOptions launch{.appVersion = appVersion, .configOverride = folder + "/config.json"};
  FeatureServices services(os, launch, StatusMenuModel::create(), [] {});
  addFeatures(services);

  own.modules = services.features();
  own.statusMenu = services.statusMenu();
  own.switching = services.feature<SwitchingFeature>().switching();
  own.diagnostics = services.feature<DiagnosticsFeature>().model();
  own.shell = services.feature<AppWindowsFeature>().shell();
  own.switching->start();
  own.shell->readLaunchStatus();

  // What a refused rule (an unwritable folder) leaves out is simply absent.
  SwitchingModel& switching = *own.switching;
  if (arguments.withShortcutRule) (void)switching.addRule(Trigger::shortcut(sampleShortcut), korean, abc);
  if (arguments.withRules) {
    (void)switching.addRule(ModifierKey::rightCommand, korean, abc);
    (void)switching.addRule(ModifierKey::rightOption, hiragana, abc);
    (void)switching.addRule(ModifierKey::leftControl, dvorak, abc);
    (void)switching.addRule(ModifierKey::leftOption, pinyin, abc);
    if (const auto handle = handleOf(registry, pinyin.id)) (void)registry.disable(*handle);
    switching.sourcesChanged();
  }
  return built;
}

}  // namespace

Models makeModels(const Context& context, ModelArguments arguments) { return handOut(build(context, arguments)); }

Models diagnostics(const Context& context, bool withEvents) {
  ModelArguments arguments;
  arguments.machine.keyboardToolsRunning = withEvents;
  const std::shared_ptr<Built> built = build(context, arguments);
  DiagnosticsModel& model = *built->own.diagnostics;
  model.setDiagnosticsVisible(true);
  if (withEvents) {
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
    recorder.record(
        DiagnosticKind::key(KeyEventKind::keyDown(), ModifierSet{ModifierKey::leftShift}, KeyVerdict::passed), t + 1.5);
    for (const double at : {2.0, 3.0, 4.0})
      recorder.record(DiagnosticKind::engine({EngineEvent::Reset{ResetReason::tapDisabled}}), t + at);
  }
  return handOut(built);
}

Models onboarding(const Context& context, OnboardingStep step, Machine machine) {
  ModelArguments arguments;
  arguments.withRules = false;
  arguments.machine = machine;
  const std::shared_ptr<Built> built = build(context, arguments);
  // What the modules hand the onboarding window at the launch: the input
  // method, whose set-up is the last step. Given the preview's own models,
  // not shares in it, as it is part of the preview.
  Models& own = built->own;
  own.onboarding = OnboardingModel::create(
      {own.switching, own.shell,
       panePartsOf(own.modules).take(OnboardingWindowSlots::inputMethodSetup)().value_or(nullptr)},
      step);
  own.onboarding->setTrigger(ModifierKey::rightCommand);
  return handOut(built);
}

Models proModels(const Context& context) { return makeModels(context, {}); }

}  // namespace pommelbox::PreviewData
