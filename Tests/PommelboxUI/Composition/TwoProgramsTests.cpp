// Two programs in one process, each assembled from its own composition root
// the way a main assembles one: an engine on the root's event system and
// input sources, a search service, a clipboard watcher. Whatever one does
// never shows in the other, whether they take turns on one thread or run at
// once on two.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppKit/PasteboardControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Privacy/FullDiskAccessControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/Engine/EngineWorld.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/InputSources/InputSourceSwitcher.h"
#include "PommelboxCore/InputSources/LiveInputSourceService.h"
#include "PommelboxCore/Search/FileEvent.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/System/SecureInput.h"
#include "PommelboxCore/Taps/ActiveTap.h"
#include "PommelboxCore/Taps/ListenTap.h"
#include "PommelboxCore/Taps/LiveGuestKeySender.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "PommelboxUI/Search/LiveFullDiskAccess.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "Support/ManualQueue.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using testing::abc;
using testing::korean;

// File events are not what this test is about.
class NoFileEvents final : public FileEventSource {
 public:
  std::uint64_t currentEventID() override { return 1; }
  bool start(const std::string&, std::optional<std::uint64_t>, Handler) override { return true; }
  void stop() override {}
};

// One program: its root and what its main would build over it.
class Program {
 public:
  // `name` tells the program's files and texts apart from the other's.
  Program(std::string name, const std::string& folder) : name_(std::move(name)), folder_(folder + "/" + name_) {
    services_.bindMainThread();
    fs::create_directories(folder_ + "/tree/docs");
    std::ofstream(folder_ + "/tree/docs/" + name_ + "-report.txt") << "x";

    // The engine, over the root's event system, input sources and defaults.
    controlOf(*services_.inputSources())
        .installKeyboard(korean, "2-Set Korean", platform::InputSourceRegistry::typeKeyboardInputMode, {"ko"});
    catalog_ = std::make_shared<InputSourceCatalog>(services_.inputSources());
    auto switcher = std::make_shared<InputSourceSwitcher>(catalog_, services_.mainRunLoop());
    engine_ = EngineCoordinator::create(
        {std::make_shared<ListenTap>(services_.eventSystem()),
         std::make_shared<ActiveTap>(services_.eventSystem(), services_.accessibility()),
         std::make_shared<LiveInputSourceService>(switcher, services_.standardDefaults()),
         std::make_shared<SystemSecureInput>(services_.eventSystem()),
         std::make_shared<LiveGuestKeySender>(services_.eventSystem(), services_.accessibility(),
                                              [this](double seconds) { clock_.advance(seconds); }),
         0.5, services_.uptimeClock(),
         [&queue = services_.mainQueue()](std::function<void()> work) { queue.async(std::move(work)); }});
    engine_->setOnEvent([this](const EngineEvent& e) {
      if (e.as<EngineEvent::Switched>()) ++switches_;
    });
    Config config;
    config.rules = {testing::tapRule("r1", ModifierKey::rightCommand)};
    engine_->apply(config);
    engine_->start();

    // The search service, over the root's Full Disk Access and defaults.
    searchSettings_ = std::make_shared<SearchSettings>(services_.standardDefaults());
    searchSettings_->setRoot(folder_ + "/tree");
    search_ = SearchService::create(
        searchSettings_, std::make_shared<LiveFullDiskAccess>(services_.fullDiskAccess(), services_.homeFolder()),
        std::make_shared<NoFileEvents>(), folder_ + "/search-index.snap", {}, background_.scheduler(),
        [&queue = services_.mainQueue()](std::function<void()> job) { queue.async(std::move(job)); },
        [](const std::string&) { return "volume"; }, services_.wallClock(), services_.homeFolder());

    // The clipboard watcher, over the root's pasteboard, workspace and loop.
    notesSettings_ = std::make_shared<NotesSettings>(services_.standardDefaults());
    notesSettings_->setClipboardEnabled(true);
    clipboard_ =
        ClipboardHistoryStore::create(folder_ + "/" + ClipboardHistoryStore::fileName, 7 * 86400.0, 300,
                                      ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, [] { return 1.8e9; });
    watcher_ =
        ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(services_.pasteboard(), services_.workspace()),
                                 clipboard_, notesSettings_, services_.mainRunLoop());
    controlOf(*services_.workspace())
        .setFrontmostApplication(platform::RunningApplication{"com.example.editor", "Editor"});
    watcher_->refresh();
  }

  ~Program() { search_->shutdown(); }

  void run(double seconds) { services_.mainRunLoop().runUntil(clock_.now() + seconds); }

  // The user taps right Command.
  void tapRightCommand() {
    auto& events = controlOf(*services_.eventSystem());
    events.flagsChanged(keyCode(ModifierKey::rightCommand), flagsFor({ModifierKey::rightCommand}));
    run(0.1);
    events.flagsChanged(keyCode(ModifierKey::rightCommand), 0);
    run(0.2);
  }
  // Another application copies.
  void copied(const std::string& text) {
    controlOf(*services_.pasteboard()).copyString(text);
    run(ClipboardWatcher::pollInterval * 1.25);
  }
  // Search is switched on; the build runs to the end.
  void searchOn() {
    searchSettings_->setEnabled(true);
    refreshSearch();
  }
  void refreshSearch() {
    search_->refresh();
    settleSearch();
  }
  void settleSearch() {
    for (int round = 0; round < 100; ++round) {
      bool worked = false;
      while (background_.runOne()) worked = true;
      services_.mainRunLoop().runPending();
      if (!worked && !search_->state().is<SearchState::Building>()) return;
    }
  }

  std::optional<std::string> currentSource() const { return catalog_->currentID(); }
  int switches() const { return switches_; }
  std::size_t delivered() const { return controlOf(*services_.eventSystem()).delivered().size(); }
  std::vector<std::string> clipboardTexts() const {
    std::vector<std::string> texts;
    for (const ClipboardEntry& e : clipboard_->entries()) texts.push_back(e.text);
    return texts;
  }
  SearchState searchState() const { return search_->state(); }
  std::vector<std::string> found(const std::string& text) const {
    std::vector<std::string> names;
    for (const SearchResult& r : search_->search(text, 50, [] { return false; })) {
      names.push_back(fs::path(r.path).filename().string());
    }
    return names;
  }
  platform::PlatformServices& services() { return services_; }

  // Everything one program does, with what it must see of its own doing.
  void scenario() {
    EXPECT_EQ(currentSource(), abc);
    tapRightCommand();
    EXPECT_EQ(currentSource(), korean);
    EXPECT_EQ(switches(), 1);

    copied(name_ + " copied this");
    EXPECT_EQ(clipboardTexts(), std::vector<std::string>{name_ + " copied this"});

    searchOn();
    EXPECT_TRUE(searchState().is<SearchState::Ready>());
    EXPECT_EQ(found("report"), std::vector<std::string>{name_ + "-report.txt"});
  }

 private:
  std::string name_;
  std::string folder_;
  platform::ManualClock clock_;
  platform::PlatformServices services_{{.clock = &clock_, .ephemeralDefaults = true}};
  // The search service's background jobs, run on the program's thread.
  testing_support::ManualQueue background_;
  std::shared_ptr<InputSourceCatalog> catalog_;
  std::shared_ptr<EngineCoordinator> engine_;
  int switches_ = 0;
  std::shared_ptr<SearchSettings> searchSettings_;
  std::shared_ptr<SearchService> search_;
  std::shared_ptr<NotesSettings> notesSettings_;
  std::shared_ptr<ClipboardHistoryStore> clipboard_;
  std::shared_ptr<ClipboardWatcher> watcher_;
};

TEST(TwoPrograms, TakingTurnsOnOneThreadNeitherSeesTheOther) {
  testing_support::TempHome home;
  testing_support::TempDir dir;
  Program a("alpha", dir.path());
  Program b("beta", dir.path());

  a.tapRightCommand();
  b.run(1);
  EXPECT_EQ(a.currentSource(), korean);
  EXPECT_EQ(b.currentSource(), abc);
  EXPECT_EQ(a.switches(), 1);
  EXPECT_EQ(b.switches(), 0);
  EXPECT_EQ(b.delivered(), 0u);

  a.copied("only alpha");
  b.run(1);
  EXPECT_EQ(a.clipboardTexts(), std::vector<std::string>{"only alpha"});
  EXPECT_TRUE(b.clipboardTexts().empty());

  a.searchOn();
  b.settleSearch();
  EXPECT_TRUE(a.searchState().is<SearchState::Ready>());
  EXPECT_TRUE(b.searchState().is<SearchState::Off>());
  EXPECT_EQ(a.found("report"), std::vector<std::string>{"alpha-report.txt"});
  EXPECT_TRUE(b.found("report").empty());

  // Full Disk Access taken from one program only.
  controlOf(*b.services().fullDiskAccess()).revoke();
  b.searchOn();
  EXPECT_TRUE(b.searchState().is<SearchState::NeedsPermission>());
  a.refreshSearch();
  EXPECT_TRUE(a.searchState().is<SearchState::Ready>());
}

TEST(TwoPrograms, RunningAtOnceOnTwoThreadsEachSeesOnlyItsOwnDoing) {
  testing_support::TempHome home;
  testing_support::TempDir dir;
  // Each program is built and bound on the thread that runs it.
  const auto program = [&dir](const char* name) {
    Program p(name, dir.path());
    p.scenario();
    // Whatever the other did meanwhile, nothing more reached this one.
    p.run(1);
    EXPECT_EQ(p.switches(), 1);
    EXPECT_EQ(p.clipboardTexts().size(), 1u);
  };
  std::thread alpha(program, "alpha");
  std::thread beta(program, "beta");
  alpha.join();
  beta.join();
}

}  // namespace
}  // namespace pommelbox
