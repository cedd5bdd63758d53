#include "PommelboxUI/RenderUI/RenderUI.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/Concurrency/ConcurrentPerform.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/SignalRelay.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Cat/CatFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Onboarding/OnboardingView.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/RenderUI/MenuBarPreview.h"
#include "PommelboxUI/RenderUI/ViewRenderer.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/Shared/AppIcon.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/AddRuleView.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox::RenderUI {

namespace views = platform::views;
using views::Size;
using views::View;

Renderer viewRenderer() {
  return [](const View& view, Size size, bool dark, double scale) -> Drawing {
    std::shared_ptr<const views::OffscreenScene> scene = ViewRenderer::prepare(view, size, dark);
    return [scene = std::move(scene), scale]() -> std::optional<std::vector<std::uint8_t>> {
      const auto image = ViewRenderer::draw(*scene, scale);
      if (!image) return std::nullopt;
      return image->png();
    };
  };
}

// ---- Previews -------------------------------------------------------------------

Previews::Previews(PreviewData::Context context, std::shared_ptr<platform::Workspace> workspace,
                   std::optional<std::string> resources)
    : context_(std::move(context)), workspace_(std::move(workspace)), resources_(std::move(resources)) {}

namespace {

constexpr const char* koreanID = "com.apple.inputmethod.Korean.390Sebulshik";

// The machine of a settings shot: the engine held back by a missing
// permission or running, the shortcut tap unavailable or not, the login
// item's status.
struct SettingsMachine {
  bool permissionMissing = false;
  bool shortcutTapUnavailable = false;
  LoginItemStatus login = LoginItemStatus::enabled;
};

// What every shot and dump of one table builds over, shared by all of
// them. The context, which keeps the tool's folder and services, goes after
// the settings window's services, which are the tool's.
struct Over {
  PreviewData::Context context;
  SettingsView::Services services;
};

PreviewData::ModelArguments settingsArguments(bool withRules, SettingsMachine machine, bool withShortcutRule) {
  PreviewData::ModelArguments a;
  a.withRules = withRules;
  a.machine = {.permissionMissing = machine.permissionMissing,
               .shortcutTapUnavailable = machine.shortcutTapUnavailable,
               .login = machine.login,
               .keyboardToolsRunning = false};
  a.current = koreanID;
  a.withShortcutRule = withShortcutRule;
  return a;
}

}  // namespace

std::vector<Shot> Previews::shots() const {
  SettingsView::Services services;
  services.workspace = workspace_;
  // The tool runs from the app's bundle: its About pane shows the icon the
  // settings window shows.
  services.appIcon = AppIcon::ofResources(resources_);
  // Each builder keeps this and plain values, nothing else: whatever it
  // goes with, the context goes last.
  const auto over = std::make_shared<const Over>(Over{context_, std::move(services)});
  using MakeModels = std::function<PreviewData::Models(const PreviewData::Context&)>;

  // The settings window at a pane over models of their own per image.
  auto pane = [over](std::string name, Size size, MakeModels models, SettingsPane at) {
    return Shot{std::move(name), size,
                [over, models = std::move(models), at] {
                  auto m = std::make_shared<const PreviewData::Models>(models(over->context));
                  View view = views::component<SettingsView>(std::make_shared<SettingsNavigation>(at), over->services,
                                                             PreviewData::panes(*m))
                                  .keeping(m);
                  return Picture{std::move(m), std::move(view)};
                },
                SettingsView::minimumWidth};
  };
  auto settings = [&pane](std::string name, SettingsPane at, bool withRules, SettingsMachine machine,
                          bool withShortcutRule) {
    return pane(
        std::move(name), {940, 600},
        [=](const PreviewData::Context& context) {
          return PreviewData::makeModels(context, settingsArguments(withRules, machine, withShortcutRule));
        },
        at);
  };
  auto onboarding = [over](std::string name, OnboardingStep step, bool permissionMissing) {
    return Shot{std::move(name), {560, 460}, [over, step, permissionMissing] {
                  auto m = std::make_shared<const PreviewData::Models>(
                      PreviewData::onboarding(over->context, step, {.permissionMissing = permissionMissing}));
                  View view = views::component<OnboardingView>(m->onboarding, [] {}).keeping(m);
                  return Picture{std::move(m), std::move(view)};
                }};
  };
  auto addRule = [over](std::string name, double height, std::optional<Trigger> trigger) {
    return Shot{std::move(name), {460, height}, [over, trigger] {
                  auto m = std::make_shared<const PreviewData::Models>(
                      PreviewData::makeModels(over->context, settingsArguments(true, {}, false)));
                  View view = views::component<AddRuleView>(
                                  m->switching, [] {}, trigger)
                                  .keeping(m);
                  return Picture{std::move(m), std::move(view)};
                }};
  };
  const SettingsMachine running;
  const SettingsMachine noPermission{.permissionMissing = true, .login = LoginItemStatus::requiresApproval};
  const SettingsMachine noShortcutTap{.shortcutTapUnavailable = true};
  auto diagnostics = [](bool withEvents) {
    return [withEvents](const PreviewData::Context& context) { return PreviewData::diagnostics(context, withEvents); };
  };
  const auto pro = [](const PreviewData::Context& context) { return PreviewData::proModels(context); };

  // The settings window cannot be narrower than its minimum: every shot of
  // it is at least that wide.
  return {
      settings("rules", SettingsPane::switching, true, running, false),
      settings("rules-empty", SettingsPane::switching, false, running, false),
      settings("general", AppWindowsFeature::generalPane, true, running, false),
      settings("general-permission", AppWindowsFeature::generalPane, true, noPermission, false),
      pane("diagnostics", {SettingsView::minimumWidth, 760}, diagnostics(true), SettingsPane::diagnostics),
      pane("diagnostics-empty", {SettingsView::minimumWidth, 620}, diagnostics(false), SettingsPane::diagnostics),
      settings("cat", CatFeature::catPane, true, running, false),
      pane("keyboard-pro", {SettingsView::minimumWidth, 900}, pro, ProFeature::keyboardPane),
      pane("windows-pro", {SettingsView::minimumWidth, 680}, pro, ProFeature::windowsPane),
      pane("system-pro", {940, 600}, pro, ProFeature::systemPane),
      Shot{"menubar-states",
           {520, 800},
           [] {
             return Picture{nullptr, MenuBarPreview::view()};
           }},
      settings("about", AppWindowsFeature::aboutPane, true, running, false),
      onboarding("onboarding-key", OnboardingStep::key, false),
      onboarding("onboarding-sources", OnboardingStep::sources, false),
      onboarding("onboarding-permission", OnboardingStep::permission, true),
      onboarding("onboarding-test", OnboardingStep::test, false),
      settings("rules-shortcut", SettingsPane::switching, true, noShortcutTap, true),
      addRule("add-rule-shortcut", 340, Trigger::shortcut(ShortcutKey{49, ModifierSet{ModifierKey::rightShift}})),
      addRule("add-rule-shortcut-invalid", 380, Trigger::shortcut(ShortcutKey{0, ModifierSet{ModifierKey::leftShift}})),
      addRule("add-rule", 340, std::nullopt),
  };
}

std::vector<MenuDump> Previews::menuDumps() const {
  const auto context = std::make_shared<const PreviewData::Context>(context_);
  auto dump = [context](std::string header, SettingsMachine machine, bool withRules, bool withShortcutRule) {
    return MenuDump{std::move(header), [context, machine, withRules, withShortcutRule] {
                      return PreviewData::makeModels(*context, settingsArguments(withRules, machine, withShortcutRule))
                          .statusMenu->menuState();
                    }};
  };
  return {
      dump("\n--- menu (ok) ---", {}, true, false),
      dump("\n--- menu (accessibility missing) ---", {.shortcutTapUnavailable = true}, true, true),
      dump("\n--- menu (permission missing) ---", {.permissionMissing = true}, false, false),
  };
}

// ---- The driver -----------------------------------------------------------------

void printMenu(const MenuState& state, std::ostream& out) {
  std::vector<platform::MenuTextRow> rows;
  for (const MenuRow& row : MenuBuilder::items(state)) rows.push_back(MenuBuilder::textRow(row));
  out << platform::menuText(rows);
}

namespace {

struct Image {
  std::string path;
  // What the drawing was prepared over: goes after it.
  std::shared_ptr<const PreviewData::Models> models;
  Drawing drawing;
  bool written = false;
  // A stop came before it was drawn: neither written nor failed.
  bool skipped = false;
};

// The signal that asks a run to stop; 0 while none has.
int stopAsked(const std::atomic<int>* stop) { return stop != nullptr ? stop->load() : 0; }

std::string signalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}

bool writePlainly(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

// The folder as the user gave it, made absolute. Only "." and repeated
// slashes go: ".." stays for the kernel, which takes it after whatever
// symbolic link comes before it, as mkdir -p does. Read as text, "link/../out"
// would land beside the link instead of beside its target.
std::filesystem::path absoluteFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::path given = std::filesystem::absolute(folder, error);
  if (error) given = folder;
  std::filesystem::path result;
  for (const std::filesystem::path& part : given)
    if (!part.empty() && part != ".") result /= part;
  return result;
}

void drawAndWrite(Image& image, const std::atomic<int>* stop) {
  if (stopAsked(stop) != 0) {
    image.skipped = true;
    return;
  }
  if (!image.drawing) return;
  const auto bytes = image.drawing();
  image.written = bytes && writePlainly(image.path, *bytes);
}

}  // namespace

int run(const std::string& folder, Run run) {
  std::ostream& out = run.out ? *run.out : std::cout;
  std::ostream& err = run.err ? *run.err : std::cerr;
  const auto started = std::chrono::steady_clock::now();

  const std::filesystem::path absolute = absoluteFolder(folder);
  const std::string directory = absolute.string();
  if (const auto made = platform::files::createDirectories(directory); !made) {
    err << "출력 폴더를 만들 수 없습니다: " << made.error().message << '\n' << std::flush;
    if (run.finally) run.finally();
    return 1;
  }

  const std::size_t inFlight =
      run.inFlight == 0 ? static_cast<std::size_t>(std::max(1, platform::activeProcessorCount())) : run.inFlight;
  std::size_t written = 0;
  std::size_t failed = 0;

  // Every image in table order, light before dark.
  struct Planned {
    const Shot* shot;
    bool dark;
  };
  std::vector<Planned> plan;
  for (const Shot& shot : run.shots)
    for (const bool dark : {false, true}) plan.push_back({&shot, dark});

  // Models, views and their preparation on this thread, in table order;
  // none once a stop is asked.
  auto prepare = [&](std::size_t from) {
    const std::size_t count = from < plan.size() ? std::min(inFlight, plan.size() - from) : 0;
    std::vector<Image> batch(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (stopAsked(run.stop) != 0) {
        batch.resize(i);
        break;
      }
      const Planned& p = plan[from + i];
      const std::string file = p.shot->name + (p.dark ? "-dark.png" : "-light.png");
      batch[i].path = (absolute / file).string();
      // The view lives until the drawing is prepared; the drawing keeps
      // what the view captured and is let go in report(), on this thread,
      // before the models it was drawn over.
      Picture picture = p.shot->build();
      batch[i].drawing = run.renderer(picture.view, p.shot->size, p.dark, run.scale);
      batch[i].models = std::move(picture.models);
    }
    return batch;
  };
  auto report = [&](std::vector<Image>& batch) {
    for (Image& image : batch) {
      image.drawing = nullptr;
      image.models = nullptr;
      if (image.skipped) continue;
      if (image.written) {
        ++written;
        out << "wrote " << image.path << '\n';
      } else {
        ++failed;
        out << std::flush;
        err << "렌더링 실패: " << image.path << '\n' << std::flush;
      }
    }
    out << std::flush;
  };

  if (inFlight == 1) {
    for (std::size_t from = 0; from < plan.size(); ++from) {
      std::vector<Image> batch = prepare(from);
      if (batch.empty()) break;
      drawAndWrite(batch.front(), run.stop);
      report(batch);
    }
  } else {
    // The pool draws one batch while this thread prepares the next: two
    // batches at most are alive at a time.
    std::vector<Image> current = prepare(0);
    for (std::size_t from = 0; !current.empty(); from += inFlight) {
      std::vector<Image> next;
      {
        std::jthread drawing([&current, stop = run.stop] {
          platform::concurrentPerform(current.size(),
                                      [&current, stop](std::size_t i) { drawAndWrite(current[i], stop); });
        });
        next = prepare(from + inFlight);
      }
      report(current);
      current = std::move(next);
    }
  }

  int stoppedBy = stopAsked(run.stop);
  for (const MenuDump& dump : run.dumps) {
    if (stoppedBy == 0) stoppedBy = stopAsked(run.stop);
    if (stoppedBy != 0) break;
    out << dump.header << '\n';
    printMenu(dump.build(), out);
  }
  if (run.finally) run.finally();
  if (stoppedBy != 0) {
    out << std::flush;
    err << "interrupted by " << signalName(stoppedBy) << ": " << written << " of " << plan.size() << " images written\n"
        << std::flush;
    return 128 + stoppedBy;
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char summary[96];
  std::snprintf(summary, sizeof summary, "\ndone: %zu written, %zu failed, %.2f s\n", written, failed, seconds);
  out << summary << std::flush;
  return failed == 0 ? 0 : 1;
}

std::optional<std::string> folderArgument(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "--render-ui") continue;
    if (i + 1 < arguments.size()) return arguments[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

namespace {

std::string makeToolFolder(const std::string& temporaryFolder) {
  platform::Result<std::string> made = platform::files::createUniqueDirectory(temporaryFolder, "pommelbox-render-");
  if (!made) throw Session::FolderError(made.error().message);
  return std::move(*made);
}

}  // namespace

// The tool's folder and its services. The folder is made first and goes
// last, with everything in it, once nothing built over it is left.
struct Session::Tool {
  explicit Tool(const std::string& temporaryFolder);
  ~Tool() = default;
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  // Removes the folder with everything in it, and logs what it could not.
  struct Removal {
    std::string folder;
    ~Removal();
  };
  Removal removal;
  std::unique_ptr<platform::PlatformServices> services;
};

// The user's settings are read for what the panes show and never written:
// the tool's own services have the user's home, to read them from, and
// keep their defaults in memory; their config home and runtime folder are
// the tool's ("run", short, as socket paths inside it must be). Nothing
// else of the machine is live. The modules' stores, the previews' rule
// files and the previews' machines are in the tool's folder, so none of the
// user's is read or written.
Session::Tool::Tool(const std::string& temporaryFolder)
    : removal{makeToolFolder(temporaryFolder)},
      services(std::make_unique<platform::PlatformServices>(
          platform::PlatformServices::Options{.ephemeralDefaults = true,
                                              .runtimeFolder = platform::files::join(removal.folder, "run"),
                                              .configHomeFolder = platform::files::join(removal.folder, "config"),
                                              .applicationSupportFolder = removal.folder,
                                              .temporaryFolder = removal.folder,
                                              .applicationName = "Pommelbox"})) {
  services->bindMainThread();
  (void)services->application();
}

Session::Tool::Removal::~Removal() {
  if (const platform::Result<> removed = platform::files::removeItem(folder); !removed) {
    platform::Logger{"net.pommelfield.pommelbox", "RenderUI"}.error("the render tool's folder was not removed: {}",
                                                                    {platform::pub(removed.error().message)});
  }
}

Session::Session() : Session(platform::PlatformServices::processTemporaryFolder()) {}

Session::Session(const std::string& temporaryFolder) : tool_(std::make_shared<Tool>(temporaryFolder)) {
  platform::PlatformServices& os = *tool_->services;
  const std::string& folder = tool_->removal.folder;
  previews_ = std::make_unique<Previews>(
      PreviewData::Context{.keep = tool_,
                           .machines = std::make_shared<PreviewData::Machines>(PreviewData::Machines::Options{
                               .folder = folder, .defaultsSeedFolder = os.preferencesFolder()}),
                           .temporaryFolder = folder,
                           .environment = DiagnosticsEnvironment::live(),
                           .madeFolders = nullptr},
      os.workspace(), os.resourcesFolder());
}

Session::~Session() = default;

platform::PlatformServices& Session::services() const { return *tool_->services; }

namespace {

int runInSession(const std::string& folder, const std::atomic<int>* stop) {
  std::optional<Session> session;
  try {
    session.emplace();
  } catch (const Session::FolderError& error) {
    std::cerr << "the render tool cannot make its folder: " << error.what() << '\n' << std::flush;
    return 1;
  }
  platform::PlatformServices& services = session->services();
  // The app's texts are those of its resources.
  L10n::useResources(services.resourcesFolder());
  const auto& screens = services.screens()->screens();
  return run(folder, {.shots = session->previews().shots(),
                      .dumps = session->previews().menuDumps(),
                      .renderer = viewRenderer(),
                      .scale = screens.empty() ? 1.0 : screens.front().backingScaleFactor,
                      .inFlight = 0,
                      .out = nullptr,
                      .err = nullptr,
                      .finally = {},
                      .stop = stop});
}

}  // namespace

int run(const std::string& folder) {
  // The first signal that asks the tool to stop. Shared with the observers,
  // which the relay's thread may still be calling as they go.
  const auto stop = std::make_shared<std::atomic<int>>(0);
  std::vector<platform::Subscription> observing;
  for (const int ending : {SIGINT, SIGTERM, SIGHUP}) {
    observing.push_back(platform::SignalRelay::observe(ending, [stop, ending] {
      int none = 0;
      stop->compare_exchange_strong(none, ending);
    }));
  }
  int status = 1;
  {
    // main holds them from its first line; taken while the tool works and
    // until its folder is gone, so that a stop cleans up as the tool ends.
    const platform::Subscription taking = platform::SignalRelay::unblock({SIGINT, SIGTERM, SIGHUP});
    status = runInSession(folder, stop.get());
  }
  observing.clear();
  if (const int signal = stop->load(); signal != 0) platform::SignalRelay::endProcessBy(signal);
  return status;
}

}  // namespace pommelbox::RenderUI
