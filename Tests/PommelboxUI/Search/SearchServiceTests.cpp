#include "PommelboxUI/Search/SearchService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Search/FileEvent.h"
#include "PommelboxCore/Search/LiveFileEventSource.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "PommelboxUI/Search/FullDiskAccessChecking.h"
#include "PommelboxUI/Search/SearchFakes.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "Support/ManualQueue.h"
#include "Support/TempDir.h"
#include "Support/Threads.h"

namespace pommelbox {

void PrintTo(const SearchState& s, std::ostream* os) {
  if (s.is<SearchState::Off>()) *os << "off";
  if (auto b = s.as<SearchState::Building>()) *os << "building(" << b->count << ")";
  if (auto r = s.as<SearchState::Ready>()) *os << "ready(" << r->count << ")";
  if (auto f = s.as<SearchState::Failed>()) *os << "failed(" << f->reason << ")";
  if (s.is<SearchState::NeedsPermission>()) *os << "needsPermission";
}

namespace {

namespace fs = std::filesystem;
using States = std::vector<SearchState>;

SearchState off() { return {SearchState::Off{}}; }
SearchState building(long long n) { return {SearchState::Building{n}}; }
SearchState ready(long long n) { return {SearchState::Ready{n}}; }
SearchState needsPermission() { return {SearchState::NeedsPermission{}}; }
SearchState failed() { return {SearchState::Failed{"FSEvents"}}; }

using testing_support::ManualQueue;

using search_fakes::FakeAccess;
using search_fakes::FakeEvents;

class SearchServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::canonical(dir.path()).string() + "/tree";
    fs::create_directories(root + "/docs");
    for (const char* name : {"/docs/report.txt", "/docs/budget.xlsx", "/notes.md"}) std::ofstream(root + name) << "x";
    snapshot = dir.path() + "/support/Pommelbox/search-index.snap";
    settings->setRoot(root);
    settings->setEnabled(true);
  }

  std::shared_ptr<SearchService> make() {
    auto s = SearchService::create(
        settings, access, events, snapshot,
        [this](const WalkOptions& o, const std::function<bool()>& isCancelled,
               const std::function<void(long long)>& progress) -> std::shared_ptr<const SearchIndex> {
          ++walks;
          walkedOptions.push_back(o.root);
          if (onWalk) onWalk();
          if (reportProgress) progress(50000);
          if (isCancelled()) return nullptr;
          return SearchService::liveWalk(home.path(), o, isCancelled, progress);
        },
        background.scheduler(), main.scheduler(), [this](const std::string&) { return volume; }, clock.function(),
        home.path());
    tokens.push_back(s->subscribeState([this](const SearchState& st) { states.push_back(st); },
                                       {.dropDuplicates = false, .skipInitial = true, .queue = nullptr}));
    return s;
  }
  void settle() {
    while (background.size() > 0 || main.size() > 0) {
      background.runAll();
      main.runAll();
    }
  }
  std::vector<std::string> find(SearchService& s, const std::string& text) {
    std::vector<std::string> out;
    for (const SearchResult& r : s.search(text, 50, [] { return false; })) out.push_back(r.path);
    return out;
  }
  SnapshotHeader savedHeader() { return search_snapshot::readHeader(snapshot); }

  testing_support::TempHome home;
  testing_support::TempDir dir;
  std::string root, snapshot;
  std::shared_ptr<SearchSettings> settings =
      std::make_shared<SearchSettings>(platform::DefaultsDomain::ephemeral("search-service-test"));
  std::shared_ptr<FakeAccess> access = std::make_shared<FakeAccess>();
  std::shared_ptr<FakeEvents> events = std::make_shared<FakeEvents>();
  ManualQueue background, main;
  platform::ManualClock clock{1.7e9};
  std::string volume = "0A1B2C3D-0000-4000-8000-000000000001";
  int walks = 0;
  std::vector<std::string> walkedOptions;
  std::function<void()> onWalk;
  bool reportProgress = false;
  States states;
  std::vector<platform::Subscription> tokens;
};

TEST_F(SearchServiceTest, FirstBuildServesTheIndexAndWritesTheSnapshot) {
  reportProgress = true;
  auto service = make();
  events->current = 41;
  service->refresh();
  settle();
  // The folder docs and three files; the root is not an entry.
  EXPECT_EQ(states, (States{building(0), building(50000), ready(4)}));
  EXPECT_EQ(service->lastUpdated(), clock.now());
  EXPECT_EQ(events->starts, (std::vector<FakeEvents::Start>{{root, 41}}));
  EXPECT_EQ(find(*service, "budget"), std::vector<std::string>{root + "/docs/budget.xlsx"});

  const SnapshotHeader header = savedHeader();
  EXPECT_EQ(header.version, search_snapshot::kCurrentVersion);
  EXPECT_EQ(header.roots, std::vector<std::string>{root});
  EXPECT_EQ(header.ignore, settings->ignore());
  EXPECT_EQ(header.volumeUUID, volume);
  EXPECT_EQ(header.lastEventID, 41u);
  EXPECT_EQ(header.entryCount, 4);

  // In service for the current scope: nothing to do.
  service->refresh();
  settle();
  EXPECT_EQ(walks, 1);
  EXPECT_EQ(states.size(), 3u);
}

TEST_F(SearchServiceTest, SwitchingSearchOffDeletesTheSnapshot) {
  auto service = make();
  service->refresh();
  settle();
  ASSERT_TRUE(fs::exists(snapshot));
  settings->setEnabled(false);
  service->refresh();
  settle();
  EXPECT_EQ(states.back(), off());
  EXPECT_FALSE(fs::exists(snapshot));
  EXPECT_FALSE(events->running());
  EXPECT_TRUE(find(*service, "budget").empty());
  settings->setEnabled(true);
  service->refresh();
  settle();
  EXPECT_EQ(walks, 2);  // from scratch
  EXPECT_EQ(states.back(), ready(4));
}

TEST_F(SearchServiceTest, MissingPermissionWaitsForTheRetry) {
  access->granted = false;
  auto service = make();
  service->retryIfNeeded();  // off: nothing
  settle();
  EXPECT_TRUE(states.empty());
  service->refresh();
  settle();
  EXPECT_EQ(states, (States{off(), needsPermission()}));
  service->retryIfNeeded();
  settle();
  EXPECT_EQ(walks, 0);
  access->granted = true;
  service->retryIfNeeded();
  settle();
  EXPECT_EQ(states.back(), ready(4));
  EXPECT_EQ(walks, 1);
  service->retryIfNeeded();  // ready: nothing
  settle();
  EXPECT_EQ(walks, 1);
}

TEST_F(SearchServiceTest, AcceptedSnapshotGoesIntoServiceAtOnce) {
  {
    auto first = make();
    first->refresh();
    settle();
  }
  states.clear();
  // Stored with a trailing slash: normalised on both sides.
  auto domain = platform::DefaultsDomain::ephemeral("slash");
  ASSERT_TRUE(domain->set("search.root", root + "/"));
  ASSERT_TRUE(domain->set("search.enabled", true));
  settings = std::make_shared<SearchSettings>(domain);
  events->starts.clear();
  clock.advance(60);
  auto service = make();
  service->refresh();
  // Read on the caller's thread: ready is already on its way to the main queue.
  EXPECT_EQ(background.size(), 0u);
  main.runAll();
  EXPECT_EQ(states, (States{ready(4)}));
  EXPECT_EQ(walks, 1);
  EXPECT_EQ(events->starts, (std::vector<FakeEvents::Start>{{root + "/", 100}}));  // the snapshot's last event
  EXPECT_EQ(find(*service, "report"), std::vector<std::string>{root + "/docs/report.txt"});

  // Written again by the first save, though no event came; once only.
  service->saveSnapshotIfNeeded();
  settle();
  EXPECT_EQ(savedHeader().savedAt, clock.now());
  clock.advance(600);
  service->saveSnapshotIfNeeded();
  settle();
  EXPECT_EQ(savedHeader().savedAt, clock.now() - 600);
}

TEST_F(SearchServiceTest, SnapshotForAnotherScopeOrVolumeIsRebuilt) {
  struct Case {
    const char* name;
    std::function<void(SearchSettings&, std::string& volume)> change;
    bool accepted;
  };
  const Case cases[] = {
      {"same settings", [](SearchSettings&, std::string&) {}, true},
      {"other root", [this](SearchSettings& s, std::string&) { s.setRoot(root + "/docs"); }, false},
      {"other include list", [this](SearchSettings& s, std::string&) { s.addInclude(root + "/docs"); }, false},
      {"include repeating the root", [this](SearchSettings& s, std::string&) { s.addInclude(root); }, true},
      {"other ignore list", [this](SearchSettings& s, std::string&) { s.addIgnore(root + "/docs"); }, false},
      {"other volume", [](SearchSettings&, std::string& v) { v = "FFFFFFFF-0000-4000-8000-000000000001"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(snapshot);
    settings = std::make_shared<SearchSettings>(platform::DefaultsDomain::ephemeral("case"));
    settings->setRoot(root);
    settings->setEnabled(true);
    settings->addInclude("/nonexistent/a");
    settings->addInclude("/nonexistent/b");
    volume = "0A1B2C3D-0000-4000-8000-000000000001";
    {
      auto writer = make();
      writer->refresh();
      settle();
    }
    if (std::string(c.name) == "include repeating the root") {
      // Written with the repeated include already in the settings.
      settings->addInclude(root);
      fs::remove(snapshot);
      auto writer = make();
      writer->refresh();
      settle();
    } else {
      c.change(*settings, volume);
    }
    walks = 0;
    auto reader = make();
    reader->refresh();
    settle();
    EXPECT_EQ(walks, c.accepted ? 0 : 1);
  }

  // The same folders in another order are another scope.
  settings = std::make_shared<SearchSettings>(platform::DefaultsDomain::ephemeral("order"));
  settings->setRoot(root);
  settings->setEnabled(true);
  settings->addInclude("/nonexistent/b");
  settings->addInclude("/nonexistent/a");
  walks = 0;
  auto reader = make();
  reader->refresh();
  settle();
  EXPECT_EQ(walks, 1);
}

TEST_F(SearchServiceTest, UnknownVolumeOnBothSidesIsAccepted) {
  volume = "";
  auto writer = make();
  writer->refresh();
  settle();
  walks = 0;
  auto reader = make();
  reader->refresh();
  settle();
  EXPECT_EQ(walks, 0);
  EXPECT_EQ(savedHeader().volumeUUID, "");
}

TEST_F(SearchServiceTest, DamagedSnapshotIsRebuilt) {
  fs::create_directories(fs::path(snapshot).parent_path());
  std::ofstream(snapshot) << "PBSNAP01 but nothing else";
  auto service = make();
  service->refresh();
  settle();
  EXPECT_EQ(walks, 1);
  EXPECT_EQ(states.back(), ready(4));
  EXPECT_EQ(savedHeader().entryCount, 4);
}

TEST_F(SearchServiceTest, RebuildKeepsTheOldIndexAnsweringAndReplacesARunningBuild) {
  auto service = make();
  service->refresh();
  settle();
  states.clear();

  std::ofstream(root + "/docs/fresh.txt") << "x";
  clock.advance(30);
  service->rebuild();
  service->rebuild();  // replaces the first: its walk is cancelled
  ASSERT_EQ(background.size(), 2u);
  background.runOne();
  EXPECT_EQ(walks, 2);
  main.runAll();
  EXPECT_TRUE(states.empty());
  EXPECT_TRUE(find(*service, "fresh").empty());  // still the old index
  EXPECT_EQ(find(*service, "budget").size(), 1u);
  settle();
  EXPECT_EQ(walks, 3);
  EXPECT_EQ(states, (States{ready(5)}));
  EXPECT_EQ(service->lastUpdated(), clock.now());
  EXPECT_EQ(find(*service, "fresh"), std::vector<std::string>{root + "/docs/fresh.txt"});
  EXPECT_EQ(savedHeader().entryCount, 5);
}

TEST_F(SearchServiceTest, BatchesUpdateTheIndexAndABatchRebuildWaitsForARunningBuild) {
  auto service = make();
  service->refresh();
  settle();
  states.clear();

  std::ofstream(root + "/docs/added.txt") << "x";
  events->deliver({{root + "/docs/added.txt", FileEventFlags::created | FileEventFlags::isFile, 120}});
  settle();
  EXPECT_EQ(find(*service, "added"), std::vector<std::string>{root + "/docs/added.txt"});
  EXPECT_EQ(walks, 1);
  service->saveSnapshotIfNeeded();
  settle();
  // The file holds the walked index without the batch, so it names the event
  // the walk started from: the next launch replays the batch from there.
  EXPECT_EQ(savedHeader().lastEventID, 100u);

  // A lost history asks for a rebuild; one asked while a build is under
  // way (here requested but not yet walking) is dropped.
  events->deliver({{root, FileEventFlags::mustScanSubDirs | FileEventFlags::dropped, 130}});
  service->rebuild();
  settle();
  EXPECT_EQ(walks, 2);
  events->deliver({{root, FileEventFlags::rootChanged, 140}});
  settle();
  EXPECT_EQ(walks, 3);
  EXPECT_EQ(states, (States{ready(5), ready(5)}));
}

TEST_F(SearchServiceTest, ChangesSinceTheWalkAreReplayedIntoTheNextLaunch) {
  {
    auto first = make();
    first->refresh();
    settle();
    std::ofstream(root + "/docs/added.txt") << "x";
    fs::remove(root + "/notes.md");
    events->deliver({{root + "/docs/added.txt", FileEventFlags::created | FileEventFlags::isFile, 120},
                     {root + "/notes.md", FileEventFlags::removed | FileEventFlags::isFile, 121}});
    settle();
    first->saveSnapshotIfNeeded();
    settle();
  }
  auto service = make();
  service->refresh();
  settle();
  ASSERT_EQ(walks, 1);  // from the snapshot
  // The stream starts where the snapshot's index is current, so the history
  // brings the two changes back.
  EXPECT_EQ(events->starts.back(), (FakeEvents::Start{root, 100}));
  events->deliver({{root + "/docs/added.txt", FileEventFlags::created | FileEventFlags::isFile, 120},
                   {root + "/notes.md", FileEventFlags::removed | FileEventFlags::isFile, 121}});
  settle();
  EXPECT_EQ(find(*service, "added"), std::vector<std::string>{root + "/docs/added.txt"});
  EXPECT_TRUE(find(*service, "notes").empty());
}

TEST_F(SearchServiceTest, ReadyIsPublishedThoughTheFirstBatchAlreadyAskedForARebuild) {
  auto service = make();
  service->refresh();
  background.runAll();  // walked and adopted; ready still on its way
  events->deliver({{root, FileEventFlags::mustScanSubDirs | FileEventFlags::dropped, 101}});
  background.runOne();  // the batch: a rebuild is requested
  main.runAll();
  EXPECT_EQ(states, (States{building(0), ready(4)}));
  EXPECT_TRUE(service->lastUpdated().has_value());
  settle();
  EXPECT_EQ(walks, 2);
  EXPECT_EQ(states.back(), ready(4));
}

TEST_F(SearchServiceTest, ScopeChangeDuringTheFirstBuildWaitsForTheNextRefresh) {
  auto service = make();
  service->refresh();
  settings->setRoot(root + "/docs");
  service->refresh();  // a build runs: nothing
  settle();
  EXPECT_EQ(walks, 1);
  EXPECT_EQ(walkedOptions.back(), root);
  EXPECT_EQ(states.back(), ready(4));
  service->refresh();
  settle();
  EXPECT_EQ(walks, 2);
  EXPECT_EQ(walkedOptions.back(), root + "/docs");
  EXPECT_EQ(states.back(), ready(2));
  EXPECT_EQ(savedHeader().roots, std::vector<std::string>{root + "/docs"});
}

TEST_F(SearchServiceTest, ClearIndexBuildsAgainOnlyWhenSearchMayRun) {
  auto service = make();
  service->refresh();
  settle();
  states.clear();
  service->clearIndex();
  EXPECT_FALSE(fs::exists(snapshot));
  settle();
  EXPECT_EQ(states, (States{building(0), ready(4)}));
  EXPECT_EQ(walks, 2);

  states.clear();
  access->granted = false;
  service->clearIndex();
  settle();
  EXPECT_EQ(states, States{off()});
  EXPECT_FALSE(fs::exists(snapshot));
  EXPECT_TRUE(find(*service, "budget").empty());

  // Neither switched off nor without the permission does rebuild() act.
  service->rebuild();
  settings->setEnabled(false);
  access->granted = true;
  service->rebuild();
  EXPECT_EQ(background.size(), 0u);
}

TEST_F(SearchServiceTest, StreamThatCannotStartFailsAndKeepsThePreviousIndex) {
  auto service = make();
  service->refresh();
  settle();
  const auto updated = service->lastUpdated();
  events->startSucceeds = false;
  clock.advance(5);
  service->rebuild();
  settle();
  EXPECT_EQ(states.back(), failed());
  EXPECT_EQ(service->lastUpdated(), updated);
  EXPECT_EQ(find(*service, "budget").size(), 1u);
  // refresh() does not leave failed while the old index serves this scope.
  service->refresh();
  settle();
  EXPECT_EQ(states.back(), failed());
  events->startSucceeds = true;
  service->rebuild();
  settle();
  EXPECT_EQ(states.back(), ready(4));
}

TEST_F(SearchServiceTest, UnloadDuringABuildSilencesIt) {
  auto service = make();
  service->refresh();  // building(0) scheduled, walk pending
  settings->setEnabled(false);
  service->refresh();  // off
  settle();
  EXPECT_EQ(states, (States{building(0), off()}));
  EXPECT_EQ(walks, 1);
  EXPECT_FALSE(fs::exists(snapshot));
  EXPECT_FALSE(events->running());

  // The walk had already begun when the unload came: it is dropped as well.
  settings->setEnabled(true);
  states.clear();
  service->refresh();
  onWalk = [&] {
    settings->setEnabled(false);
    service->refresh();
  };
  settle();
  EXPECT_EQ(states, (States{building(0), off()}));
}

TEST_F(SearchServiceTest, SearchNeedsAnIndexAndAQuery) {
  auto service = make();
  EXPECT_TRUE(find(*service, "budget").empty());
  service->refresh();
  settle();
  EXPECT_TRUE(find(*service, "").empty());
  EXPECT_TRUE(find(*service, "   ").empty());
  EXPECT_EQ(find(*service, ".md"), std::vector<std::string>{root + "/notes.md"});
}

TEST_F(SearchServiceTest, ShutdownStopsTheEventsAndNothingElse) {
  auto service = make();
  service->refresh();
  settle();
  service->shutdown();
  settle();
  EXPECT_FALSE(events->running());
  EXPECT_EQ(states.back(), ready(4));
  EXPECT_TRUE(fs::exists(snapshot));
  EXPECT_EQ(find(*service, "budget").size(), 1u);
}

TEST_F(SearchServiceTest, FailedSnapshotWriteIsRetriedAtTheNextSave) {
  // A file where the snapshot's folder should be makes every write fail.
  fs::create_directories(dir.path() + "/support");
  std::ofstream(dir.path() + "/support/Pommelbox") << "in the way";
  auto service = make();
  service->refresh();
  settle();
  EXPECT_EQ(states.back(), ready(4));
  service->saveSnapshotIfNeeded();
  settle();
  fs::remove(dir.path() + "/support/Pommelbox");
  service->saveSnapshotIfNeeded();
  settle();
  EXPECT_EQ(savedHeader().entryCount, 4);
}

TEST_F(SearchServiceTest, ReleasedServiceLeavesItsJobsNothingToDo) {
  auto service = make();
  service->refresh();
  service.reset();
  settle();
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(walks, 0);
  EXPECT_FALSE(fs::exists(snapshot));
}

// The whole chain on real queues: the work queue, the main run loop, the
// platform's event stream. A stream restarted after a build replays what
// happened during the walk, so the index settles instead of rebuilding on and
// on; the one rebuild comes from the first stream, which had nothing to
// replay from.
TEST(SearchServiceLiveTests, SettlesAfterOneRebuildAndFollowsChanges) {
  testing_support::TempHome home;
  testing_support::TempDir dir;
  const std::string root = fs::canonical(dir.path()).string();
  fs::create_directories(root + "/docs");
  std::ofstream(root + "/docs/report.txt") << "x";
  auto settings = std::make_shared<SearchSettings>(platform::DefaultsDomain::ephemeral("live"));
  settings->setRoot(root);
  settings->setEnabled(true);
  platform::RunLoop loop;
  platform::DispatchQueue main{"test.main", loop};
  std::atomic<int> walks = 0;
  auto service = SearchService::create(
      settings, std::make_shared<FakeAccess>(), std::make_shared<LiveFileEventSource>(0.02),
      home.path() + "/search-index.snap",
      [&](const WalkOptions& o, const std::function<bool()>& isCancelled,
          const std::function<void(long long)>& progress) {
        ++walks;
        return SearchService::liveWalk(home.path(), o, isCancelled, progress);
      },
      {}, [&main](std::function<void()> job) { main.async(std::move(job)); });
  States states;
  const auto token = service->subscribeState([&](const SearchState& st) { states.push_back(st); },
                                             {.dropDuplicates = false, .skipInitial = true, .queue = nullptr});
  // Generous bounds only guard against a hang; nothing here measures speed.
  const auto waitUntil = [&](const std::function<bool()>& done) {
    const double giveUp = loop.now() + 10;
    while (!done() && loop.now() < giveUp) loop.runUntil(loop.now() + 0.02);
    return done();
  };
  const auto finds = [&](const std::string& text) { return !service->search(text, 50, [] { return false; }).empty(); };

  service->refresh();
  ASSERT_TRUE(waitUntil([&] { return std::count(states.begin(), states.end(), ready(2)) == 2; }))
      << testing::PrintToString(states) << " walks " << walks;
  EXPECT_EQ(walks, 2);
  std::ofstream(root + "/docs/later.txt") << "x";
  ASSERT_TRUE(waitUntil([&] { return finds("later"); }));
  // Batches are applied on the work queue in order, so a rebuild asked for by
  // the stream's first batch would have walked before this file showed up.
  EXPECT_EQ(walks, 2);
  service->shutdown();
}

// Without a queue of the caller's the service has its own, and it ends with
// the service: a walk still running is cancelled and waited for, and no
// thread is left behind.
TEST(SearchServiceLifetimeTests, TheWorkQueueEndsWithTheService) {
  constexpr const char* label = "pommelbox.search.build";
  testing_support::TempHome home;
  testing_support::TempDir dir;
  auto settings = std::make_shared<SearchSettings>(platform::DefaultsDomain::ephemeral("lifetime"));
  settings->setRoot(dir.path());
  settings->setEnabled(true);
  ManualQueue main;
  std::promise<void> walking;
  std::atomic<bool> sawCancellation = false;
  const int before = testing_support::threadsNamed(label);
  auto service = SearchService::create(
      settings, std::make_shared<FakeAccess>(), std::make_shared<FakeEvents>(), dir.file("search-index.snap"),
      [&](const WalkOptions&, const std::function<bool()>& isCancelled,
          const std::function<void(long long)>&) -> std::shared_ptr<const SearchIndex> {
        walking.set_value();
        // The bound only guards against a hang.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!isCancelled() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        sawCancellation = isCancelled();
        return nullptr;
      },
      {}, main.scheduler());
  EXPECT_TRUE(testing_support::awaitThreadsNamed(label, before + 1));
  service->refresh();
  ASSERT_EQ(walking.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

  service.reset();
  EXPECT_TRUE(sawCancellation);
  EXPECT_EQ(testing_support::threadsNamed(label), before);
  main.runAll();  // news of the build finds no service
}

// File events whose start waits until the test lets it go on; they note a
// stop that comes while a start waits, and the thread they are destroyed on
// (the service is their one owner).
class GatedEvents final : public FileEventSource {
 public:
  std::uint64_t currentEventID() override { return 1; }
  bool start(const std::string&, std::optional<std::uint64_t>, Handler) override {
    starting = true;
    goOn.get_future().wait();
    return true;
  }
  void stop() override {
    if (starting) stoppedWhileStarting = true;
  }
  ~GatedEvents() override {
    destruction->on = std::this_thread::get_id();
    destruction->done = true;
  }

  struct Destruction {
    std::thread::id on;
    std::atomic<bool> done{false};
  };
  std::atomic<bool> starting{false};
  std::atomic<bool> stoppedWhileStarting{false};
  std::promise<void> goOn;
  std::shared_ptr<Destruction> destruction = std::make_shared<Destruction>();
};

// A build that put its index into service while the app let go of the
// service used to hold it last, on the work queue: the service was destroyed
// there, and its queue with it, from its own thread and never joined.
TEST(SearchServiceLifetimeTests, LetGoOfWhileABuildHoldsItTheOwnerJoinsTheQueue) {
  constexpr const char* label = "pommelbox.search.build";
  testing_support::TempHome home;
  testing_support::TempDir dir;
  auto settings = std::make_shared<SearchSettings>(platform::DefaultsDomain::ephemeral("lifetime"));
  settings->setRoot(dir.path());
  settings->setEnabled(true);
  ManualQueue main;
  auto events = std::make_shared<GatedEvents>();
  GatedEvents& gate = *events;
  const auto destruction = gate.destruction;
  const int before = testing_support::threadsNamed(label);
  auto service = SearchService::create(settings, std::make_shared<FakeAccess>(), std::move(events),
                                       dir.file("search-index.snap"), {}, {}, main.scheduler());
  service->refresh();
  // The walk is done and the build holds the service while it starts the
  // file events for the new index. The bound only guards against a hang.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!gate.starting && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_TRUE(gate.starting);

  // The build goes on once the release has stopped the file events, or
  // returned.
  // The events go with the service, so what they saw is read before the
  // build goes on.
  std::atomic<bool> released{false};
  std::atomic<bool> stoppedWhileStarting{false};
  std::thread build([&] {
    while (!gate.stoppedWhileStarting && !released && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
    }
    stoppedWhileStarting = gate.stoppedWhileStarting.load();
    gate.goOn.set_value();
  });
  service.reset();
  released = true;
  build.join();
  EXPECT_TRUE(stoppedWhileStarting);
  ASSERT_TRUE(testing_support::awaitThreadsNamed(label, before));
  main.runAll();  // news of the build finds no service
  ASSERT_TRUE(destruction->done);
  EXPECT_EQ(destruction->on, std::this_thread::get_id()) << "destroyed by its owner, not on its queue";
}

TEST(SearchServiceDefaultsTests, SnapshotLivesInTheAppsSupportFolder) {
  testing_support::TempDir home;
  const std::string support = home.path() + "/Library/Application Support";
  EXPECT_EQ(SearchService::defaultSnapshotURL(support), support + "/Pommelbox/search-index.snap");
  EXPECT_FALSE(fs::exists(support + "/Pommelbox"));
  const RegionClassifier classifier = SearchService::standardClassifier(home.path());
  EXPECT_EQ(classifier.home(), home.path());
  EXPECT_EQ(classifier.userRoots(), std::vector<std::string>{"/Applications"});
  EXPECT_EQ(classifier.noisyNames(), RegionClassifier::defaultNoisyNames());
}

}  // namespace
}  // namespace pommelbox
