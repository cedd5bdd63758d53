// The render tool's previews are drawn over machines of their own. Driven
// as a user or a new shot would drive them (every control of every pane,
// every row of the status menu, the login item, rules added and removed, a
// report saved), nothing they do reaches the user: the home folder, the
// config home and the runtime folder the process names stay exactly as
// they were, and a program of the user's listening there hears nothing.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Features/SettingsPane.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/RenderUI/PreviewData.h"
#include "PommelboxUI/RenderUI/RenderUI.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox::preview_isolation_tests {
namespace {

namespace fs = std::filesystem;
namespace views = platform::views;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;
using views::By;
using views::Role;

// A folder's tree as it stands: every entry under it with its kind, mode
// and, for a file, its size and a hash of its bytes; for a link, its
// target.
std::map<std::string, std::string> treeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::file_status status = it->symlink_status();
    std::ostringstream entry;
    entry << static_cast<int>(status.type()) << ' ' << std::oct << static_cast<unsigned>(status.permissions());
    if (status.type() == fs::file_type::regular) {
      std::ifstream file(it->path(), std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(file), {});
      entry << std::dec << ' ' << bytes.size() << ' ' << std::hash<std::string>{}(bytes);
    } else if (status.type() == fs::file_type::symlink) {
      entry << " -> " << fs::read_symlink(it->path(), error).string();
    }
    tree[fs::relative(it->path(), root).string()] = entry.str();
  }
  return tree;
}

std::string listed(const std::map<std::string, std::string>& tree) {
  std::string out;
  for (const auto& [path, entry] : tree) out += path + "\n";
  return out.empty() ? "(nothing)\n" : out;
}

// Every switch, picker and slider of every pane of the settings window
// over `models`, used and put back; the switches are left on.
void useEveryControl(const PreviewData::Models& models) {
  const PaneTable panes = PreviewData::panes(models);
  for (const SettingsPane& pane : panesIn(panes)) {
    SCOPED_TRACE(pane.id);
    auto navigation = std::make_shared<SettingsNavigation>(pane);
    views::ViewHost host({SettingsView::minimumWidth, 2400},
                         [&] { return views::component<SettingsView>(navigation, SettingsServices{}, panes); });
    const auto each = [&host](Role role, const std::function<void(const views::Node&)>& use) {
      for (std::size_t i = 0;; ++i) {
        host.rebuild();
        const std::vector<views::Node> nodes = host.findAll(By::role(role));
        if (i >= nodes.size()) return;
        if (nodes[i].isEnabled) use(nodes[i]);
      }
    };
    // Every switch on first, so that what one enables can be used too.
    each(Role::toggle, [&host](const views::Node& node) {
      if (node.isOn == false) host.flip(By::path(node.path));
    });
    each(Role::toggle, [&host](const views::Node& node) {
      host.flip(By::path(node.path));
      host.rebuild();
      host.flip(By::path(node.path));
    });
    each(Role::picker, [&host](const views::Node& node) {
      for (const std::string& option : node.options) {
        host.choose(By::path(node.path), option);
        host.rebuild();
      }
      if (node.selection) host.choose(By::path(node.path), *node.selection);
    });
    each(Role::slider, [&host](const views::Node& node) {
      const double value = node.value.value_or(0);
      host.slide(By::path(node.path), value / 2);
      host.rebuild();
      host.slide(By::path(node.path), value);
    });
  }
}

// Every row of the status menu but Quit, a switch turned and turned back.
void useEveryMenuRow(StatusMenuModel& menu) {
  std::vector<MenuAction> actions;
  for (const MenuRow& row : MenuBuilder::items(menu.menuState())) {
    std::visit(
        [&actions](const auto& r) {
          if constexpr (requires { r.action; }) {
            if (!std::holds_alternative<MenuAction::Quit>(r.action.value)) actions.push_back(r.action);
          }
        },
        row.value);
  }
  for (const MenuAction& action : actions) menu.perform(action);
  for (const MenuAction& action : actions) menu.perform(action);
}

// The machine states the tool's shots are drawn over, each once, as the
// shots themselves build them.
std::vector<PreviewData::Machine> machinesOf(const RenderUI::Previews& previews) {
  std::vector<PreviewData::Machine> machines;
  for (const RenderUI::Shot& shot : previews.shots()) {
    const RenderUI::Picture picture = shot.build();
    if (picture.models && std::find(machines.begin(), machines.end(), picture.models->machine) == machines.end())
      machines.push_back(picture.models->machine);
  }
  return machines;
}

std::string describe(const PreviewData::Machine& m) {
  std::ostringstream out;
  out << "permissionMissing " << m.permissionMissing << ", shortcutTapUnavailable " << m.shortcutTapUnavailable
      << ", login " << static_cast<int>(m.login) << ", keyboardToolsRunning " << m.keyboardToolsRunning;
  return out.str();
}

class PreviewIsolation : public ::testing::Test {
 protected:
  PreviewIsolation() {
    // Where a report the user saves would go.
    fs::create_directories(home.path() + "/Downloads");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // A temporary folder of 40 characters and more: a preview's machine
    // still listens in its runtime folder there.
    fs::create_directories(temporaryFolder);
    homeBefore = treeOf(home.path());
    runtimeBefore = treeOf(runtime);
    // A program of the user's listening where the user's programs post; what
    // it makes there is its own.
    listener = std::make_unique<platform::PlatformServices>(platform::PlatformServices::Options{
        .ephemeralDefaults = true, .notificationFolder = platform::DistributedNotificationCenter::defaultFolder()});
    listener->bindMainThread();
    heard = listener->distributedNotifications()->addObserver(
        "", std::nullopt, [this](const platform::DistributedNotification& n) { names.push_back(n.name); });
    for (const auto& entry : treeOf(runtime))
      if (!runtimeBefore.contains(entry.first)) listenersOwn.push_back(entry.first);
  }

  // The runtime folder as it stands, but for what the listener made there.
  std::map<std::string, std::string> runtimeOfOthers() const {
    std::map<std::string, std::string> tree = treeOf(runtime);
    for (const std::string& path : listenersOwn) tree.erase(path);
    return tree;
  }

  // What the listener heard, once a last notification of its own came
  // after everything posted before it.
  std::vector<std::string> heardBeforeTheLast() {
    EXPECT_TRUE(listener->distributedNotifications()->post("last"));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::find(names.begin(), names.end(), "last") == names.end() && std::chrono::steady_clock::now() < giveUp)
      listener->mainRunLoop().runUntil(listener->mainRunLoop().now() + 0.01);
    std::vector<std::string> before = names;
    std::erase(before, "last");
    return before;
  }

  TempDir user;
  TempDir home;
  std::string runtime = user.file("runtime");
  TempDir toolTemporary;
  std::string temporaryFolder =
      toolTemporary.path() + "/" +
      std::string(toolTemporary.path().size() < 39 ? 39 - toolTemporary.path().size() : 1, 't');
  ScopedEnvironment homeVariable{"HOME", home.path().c_str()};
  ScopedEnvironment configHome{"XDG_CONFIG_HOME", nullptr};
  ScopedEnvironment runtimeVariable{"XDG_RUNTIME_DIR", runtime.c_str()};
  ScopedEnvironment temporary{"TMPDIR", temporaryFolder.c_str()};
  L10n::Override english{L10nLanguage::en};
  std::map<std::string, std::string> homeBefore;
  // Before the listener came, and what it made there itself.
  std::map<std::string, std::string> runtimeBefore;
  std::vector<std::string> listenersOwn;
  std::unique_ptr<platform::PlatformServices> listener;
  std::vector<std::string> names;
  platform::Subscription heard;
};

TEST_F(PreviewIsolation, NothingAPreviewIsMadeToDoReachesTheUsersFoldersOrPrograms) {
  ASSERT_GE(temporaryFolder.size(), 40u);
  {
    // The tool's own session, as `Pommelbox --render-ui` makes it.
    RenderUI::Session session;
    const RenderUI::Previews& previews = session.previews();
    const std::string toolFolder = session.services().applicationSupportFolder();
    ASSERT_EQ(toolFolder.rfind(temporaryFolder + "/", 0), 0u) << toolFolder;

    // Every shot and every menu the tool draws, prepared as it prepares them.
    const RenderUI::Renderer prepare = RenderUI::viewRenderer();
    for (const RenderUI::Shot& shot : previews.shots()) {
      SCOPED_TRACE(shot.name);
      const RenderUI::Picture picture = shot.build();
      EXPECT_TRUE(prepare(picture.view, shot.size, false, 1));
    }
    for (const RenderUI::MenuDump& dump : previews.menuDumps()) (void)dump.build();

    // The models of every machine the shots are drawn over, driven.
    const std::vector<PreviewData::Machine> machines = machinesOf(previews);
    EXPECT_GE(machines.size(), 5u) << "the shots show five machines";
    for (const PreviewData::Machine& machine : machines) {
      SCOPED_TRACE(describe(machine));
      const PreviewData::Models models =
          PreviewData::makeModels(previews.context(), {.machine = machine, .withShortcutRule = true});
      platform::PlatformServices& os = *models.platform;
      // The machine's folders are its own, in the tool's.
      for (const std::string& folder : {os.homeFolder(), os.configHomeFolder(), os.runtimeFolder()})
        EXPECT_EQ(folder.rfind(toolFolder + "/", 0), 0u) << folder;

      // The login item starts as the picture asks and follows what is set.
      EXPECT_EQ(models.shell->launchStatus(), machine.login);
      models.shell->setLaunchAtLogin(true);
      EXPECT_EQ(models.shell->launchStatus(), LoginItemStatus::enabled);
      models.shell->setLaunchAtLogin(false);
      EXPECT_EQ(models.shell->launchStatus(), LoginItemStatus::disabled);

      SwitchingModel& switching = *models.switching;
      switching.setEngineEnabled(false);
      switching.setEngineEnabled(true);
      const auto added = switching.addRule(ModifierKey::rightControl, PreviewData::dvorak, PreviewData::korean);
      EXPECT_TRUE(std::holds_alternative<SwitchingModel::EditResult::Added>(added.value));
      for (const Rule& rule : std::vector<Rule>(switching.rules())) EXPECT_TRUE(switching.removeRule(rule.id));

      models.diagnostics->setDiagnosticsVisible(true);
      models.diagnostics->saveReport();
      models.diagnostics->copyReport();
      models.diagnostics->composeReportMail();

      useEveryMenuRow(*models.statusMenu);
      useEveryControl(models);

      // A program of the app's on the preview's machine (as its input
      // method) posts and listens there, and hears itself.
      std::vector<std::string> ownHeard;
      platform::DistributedNotificationCenter& center = *os.distributedNotifications();
      const platform::Subscription own = center.addObserver(
          "", std::nullopt, [&ownHeard](const platform::DistributedNotification& n) { ownHeard.push_back(n.name); });
      EXPECT_TRUE(center.post("from the preview"));
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (ownHeard.empty() && std::chrono::steady_clock::now() < giveUp)
        os.mainRunLoop().runUntil(os.mainRunLoop().now() + 0.01);
      EXPECT_EQ(ownHeard, std::vector<std::string>{"from the preview"}) << "in " << center.folder();

      // While the preview lives, none of it is in the user's folder.
      const auto runtimeNow = runtimeOfOthers();
      EXPECT_EQ(runtimeNow, runtimeBefore) << "the runtime folder now holds:\n" << listed(runtimeNow);
    }
  }

  const auto homeAfter = treeOf(home.path());
  EXPECT_EQ(homeAfter, homeBefore) << "the home folder now holds:\n" << listed(homeAfter);
  const auto runtimeAfter = runtimeOfOthers();
  EXPECT_EQ(runtimeAfter, runtimeBefore) << "the runtime folder now holds:\n" << listed(runtimeAfter);
  EXPECT_EQ(heardBeforeTheLast(), std::vector<std::string>{}) << "a program of the user's heard a preview";
  EXPECT_TRUE(fs::is_empty(temporaryFolder)) << "the tool's folder is removed with its session";
}

}  // namespace
}  // namespace pommelbox::preview_isolation_tests
