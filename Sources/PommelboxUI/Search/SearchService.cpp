/*
 * Decides when a file-name index should be in service and moves it there. refresh() checks the
 * settings and Full Disk Access, start() tries the snapshot file, and build() schedules a walk on
 * the background scheduler whose result runBuild hands to adopt(). adopt() restarts the file-event
 * stream from the index's event, publishes Ready and may write the snapshot; event batches then
 * pass through handleBatch, which can ask for another build. A generation counter under lock_
 * orders builds and unloads, and walkGeneration_ lets a running walk see that it was superseded;
 * state reaches subscribers only through publish() on the deliver scheduler.
 */
#include "PommelboxUI/Search/SearchService.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Search/FileEvent.h"
#include "PommelboxCore/Search/LiveIndex.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "PommelboxCore/Search/RegionClassifier.h"
#include "PommelboxUI/Search/FullDiskAccessChecking.h"
#include "PommelboxUI/Search/SearchSettings.h"

namespace pommelbox {

// Everything a background build needs, captured on the calling thread so the walk never reads the
// settings again: the generation it must still match, whether the index in service keeps
// answering, the event to replay from and the scope key it is adopted under.
struct SearchService::BuildJob {
  WalkOptions options;
  std::uint64_t generation;
  bool keepServing;
  std::uint64_t startEvent;
  std::string scope;
};

namespace {

WalkOptions walkOptions(const SearchSettings::Values& v) {
  // Joins the root, the full ignore list (defaults plus extras) and the include folders with the
  // service's thread count, utility QoS and stall timeout.
  return WalkOptions(v.root, v.ignore(), v.include, SearchService::walkerThreads, QualityOfService::utility,
                     SearchService::stallTimeout);
}

std::shared_ptr<LiveIndex> makeLive(std::shared_ptr<const SearchIndex> index, std::vector<std::string> ignore,
                                    std::uint64_t startEvent, const std::string& home) {
  // Wraps a base index in a LiveIndex that replays events from startEvent, with the service's
  // rescan, minimum-change and hard-cap limits.
  return LiveIndex::create(std::move(index), std::move(ignore), SearchService::standardClassifier(home), startEvent,
                           SearchService::rescanLimit, SearchService::minChanges, SearchService::hardCap);
}

}  // namespace

std::shared_ptr<SearchService> SearchService::create(std::shared_ptr<SearchSettings> settings,
                                                     std::shared_ptr<FullDiskAccessChecking> fda,
                                                     std::shared_ptr<FileEventSource> events, std::string snapshotPath,
                                                     Walk walk, Scheduler background, Scheduler deliver,
                                                     VolumeLookup volumeUUID, std::function<double()> now,
                                                     std::string home) {
  // Thrown before anything is built, since publish() has no other way to reach the main queue.
  if (!deliver) throw std::invalid_argument("the search service needs a main-queue scheduler");
  if (!walk) {
    walk = [home](const WalkOptions& options, const std::function<bool()>& isCancelled,
                  const std::function<void(long long)>& progress) {
      return liveWalk(home, options, isCancelled, progress);
    };
  }
  // Stays null when the caller supplies background; the service then has no queue of its own to
  // drop in close().
  std::unique_ptr<platform::DispatchQueue> workQueue;
  if (!background) {
    workQueue = std::make_unique<platform::DispatchQueue>("pommelbox.search.build");
    background = [queue = workQueue.get()](std::function<void()> job) { queue->async(std::move(job)); };
  }
  if (!volumeUUID) {
    volumeUUID = [](const std::string& path) { return volume_identity::uuid(path).value_or(""); };
  }
  if (!now) now = &platform::wallClockNow;
  auto service = std::make_shared<SearchService>(platform::Passkey<SearchService>{}, std::move(settings),
                                                 std::move(fda), std::move(events), std::move(snapshotPath),
                                                 std::move(walk), std::move(background), std::move(deliver),
                                                 std::move(volumeUUID), std::move(now), std::move(workQueue));
  service->home_ = std::move(home);
  // Callers hold the owner; jobs hold the service itself, and only while
  // they run.
  auto owner = std::make_shared<Owner>(service);
  // Aliasing constructor: the result points at the service but shares ownership of the Owner, so
  // the last outside copy runs ~Owner and close(). weak_from_this() in jobs tracks the service's
  // own control block, which the Owner keeps alive until then.
  return std::shared_ptr<SearchService>(std::move(owner), service.get());
}

SearchService::Owner::Owner(std::shared_ptr<SearchService> owned) : service(std::move(owned)) {}

SearchService::Owner::~Owner() { service->close(); }

SearchService::SearchService(platform::Passkey<SearchService>, std::shared_ptr<SearchSettings> settings,
                             std::shared_ptr<FullDiskAccessChecking> fda, std::shared_ptr<FileEventSource> events,
                             std::string snapshotPath, Walk walk, Scheduler background, Scheduler deliver,
                             VolumeLookup volumeUUID, std::function<double()> now,
                             std::unique_ptr<platform::DispatchQueue> workQueue)
    : settings_(std::move(settings)),
      fda_(std::move(fda)),
      events_(std::move(events)),
      snapshotPath_(std::move(snapshotPath)),
      walk_(std::move(walk)),
      background_(std::move(background)),
      deliver_(std::move(deliver)),
      volumeUUID_(std::move(volumeUUID)),
      now_(std::move(now)),
      workQueue_(std::move(workQueue)) {}

SearchService::~SearchService() {
  // Ends a walk in progress before the work queue, which goes first, waits for it.
  walkGeneration_->store(0);
}

void SearchService::close() {
  {
    std::lock_guard guard(lock_);
    // runBuild, handleBatch and writeSnapshotNow all test closed_ before touching the index.
    closed_ = true;
    // A build that finishes now puts nothing into service.
    ++generation_;
    walkGeneration_->store(0);
  }
  // No delivery of file events is under way once the stream has stopped, so
  // none reaches for the queue while it goes.
  events_->stop();
  // The jobs still waiting find the service closed and do nothing.
  workQueue_.reset();
}

bool SearchService::isClosed() const {
  std::lock_guard guard(lock_);
  return closed_;
}

std::shared_ptr<const SearchIndex> SearchService::liveWalk(const std::string& home, const WalkOptions& options,
                                                           const std::function<bool()>& isCancelled,
                                                           const std::function<void(long long)>& progress) {
  ParallelWalker walker(options, standardClassifier(home));
  return walker.run(isCancelled, progress);
}

std::string SearchService::defaultSnapshotURL(const std::string& applicationSupport) {
  // Example: "/AS" gives "/AS/Pommelbox/search-index.snap".
  return applicationSupport + "/Pommelbox/search-index.snap";
}

RegionClassifier SearchService::standardClassifier(const std::string& home) {
  return RegionClassifier(home, RegionClassifier::defaultNoisyNames(), {"/Applications"});
}

platform::Subscription SearchService::subscribeState(std::function<void(const SearchState&)> callback,
                                                     platform::SubscribeOptions options) {
  return state_.subscribe(std::move(callback), options);
}

// MARK: - Public operations

void SearchService::refresh() {
  if (!settings_->enabled()) {
    // Search switched off: the index goes, the snapshot is deleted and Off is published.
    unload(true, false);
    return;
  }
  if (!fda_->isGranted()) {
    // Without permission the snapshot is kept for when access returns, and NeedsPermission is
    // scheduled after the Off that unload() sends.
    unload(false, false);
    publish(SearchState{SearchState::NeedsPermission{}});
    return;
  }
  const std::string scope = settings_->scopeKey();
  bool needsStart = false;
  {
    std::lock_guard guard(lock_);
    // Before any adopt there is no activeScope_, so only a change between the scope in service and
    // the current one counts.
    const bool scopeChanged = activeScope_ && *activeScope_ != scope;
    // Example: an index is live and an ignore folder is added; the scope key differs, so start()
    // runs, loadSnapshot refuses the file because its ignore list differs, and a full build
    // follows.
    needsStart = (!live_ && !building_) || scopeChanged;
  }
  if (needsStart) start();
}

void SearchService::retryIfNeeded() {
  // Only NeedsPermission triggers a refresh; Off, Building, Ready and Failed are left as they are.
  if (state().is<SearchState::NeedsPermission>()) refresh();
}

void SearchService::rebuild() {
  // keepServing and supersede: the old index keeps answering with no Building state, and a build
  // already running is cancelled by the new generation.
  if (settings_->enabled() && fda_->isGranted()) build(true, true);
}

void SearchService::clearIndex() {
  // Removed first, so start() below cannot reload the index being cleared.
  removeSnapshotFile();
  if (settings_->enabled() && fda_->isGranted()) {
    // keepState: no Off is published, because start() finds no snapshot and publishes Building at
    // once.
    unload(true, true);
    start();
  } else {
    unload(true, false);
  }
}

void SearchService::saveSnapshotIfNeeded() {
  // Runs on the same scheduler as builds and event batches; the job holds the service only while
  // it runs.
  background_([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->writeSnapshotNow();
  });
}

// Unlike unload(), leaves live_, the generation and dirty_ untouched, so search() keeps answering.
void SearchService::shutdown() { events_->stop(); }

std::vector<SearchResult> SearchService::search(const std::string& text, int limit,
                                                const std::function<bool()>& isCancelled) {
  std::shared_ptr<LiveIndex> live;
  {
    std::lock_guard guard(lock_);
    // Copied under the lock so the query runs without it, from any thread, against whichever index
    // was in service when it began; an adopt meanwhile does not disturb it.
    live = live_;
  }
  if (!live) return {};
  const std::optional<SearchQuery> query = SearchQuery::parse(text);
  if (!query) return {};
  return live->search(*query, limit, isCancelled);
}

// MARK: - State

void SearchService::publish(SearchState state, std::optional<double> updated, Guard stillValid) {
  deliver_([weak = weak_from_this(), state = std::move(state), updated, stillValid = std::move(stillValid)] {
    auto self = weak.lock();
    if (!self) return;
    // Checked here, on the main queue, where unloads happen: news of a build
    // that was replaced or unloaded after it asked to publish must not speak
    // over the state its successor set.
    if (stillValid && !stillValid(*self)) return;
    self->state_.set(state);
    // lastUpdated changes only when a time comes with the state, so Building, Off and Failed leave
    // it as it was.
    if (updated) self->lastUpdated_.set(*updated);
  });
}

SearchService::Guard SearchService::whileCurrent(std::optional<std::uint64_t> generation) {
  if (!generation) return {};
  // Captures only the number; the service is passed in when the guard runs.
  return [generation = *generation](const SearchService& self) { return self.isCurrent(generation); };
}

bool SearchService::isCurrent(std::uint64_t generation) const {
  std::lock_guard guard(lock_);
  return generation_ == generation;
}

void SearchService::removeSnapshotFile() const {
  std::error_code ignored;
  // The error code absorbs a missing file or a failed removal, so clearing without a snapshot is
  // no error.
  std::filesystem::remove(snapshotPath_, ignored);
}

void SearchService::unload(bool deleteSnapshot, bool keepState) {
  events_->stop();
  {
    std::lock_guard guard(lock_);
    // One increment both cancels a running walk and makes runBuild's and publish's checks drop its
    // result; building_ false lets the next refresh start anew.
    walkGeneration_->store(++generation_);
    live_.reset();
    building_ = false;
    activeScope_.reset();
    dirty_ = false;
  }
  if (deleteSnapshot) removeSnapshotFile();
  if (!keepState) publish(SearchState{SearchState::Off{}});
}

// MARK: - Putting an index into service

void SearchService::start() {
  std::optional<Snapshot> snapshot = loadSnapshot();
  // No usable snapshot: a full build that shows Building and replaces any build under way.
  if (!snapshot) {
    build(false, true);
    return;
  }
  const std::uint64_t since = snapshot->second.lastEventID;
  auto live = makeLive(std::move(snapshot->first), settings_->ignore(), since, home_);
  // No generation, so adopt() takes it unconditionally and its Ready has no guard; saveNow is
  // false because the file already holds this base, and scope, ignore and root come from the
  // current settings.
  adopt(live, since, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt);
}

std::optional<SearchService::Snapshot> SearchService::loadSnapshot() {
  Snapshot snapshot;
  try {
    snapshot = search_snapshot::read(snapshotPath_);
  } catch (const std::exception&) {
    // Any exception from the read counts as having no snapshot.
    return std::nullopt;
  }
  const SearchSettings::Values v = settings_->values();
  const SnapshotHeader& header = snapshot.second;
  // The walk lists an include folder that repeats a root only once, and so
  // does the header; expecting it twice would refuse every snapshot.
  if (header.roots != ParallelWalker::walkedRoots(v.root, v.include)) return std::nullopt;
  if (header.ignore != v.ignore()) return std::nullopt;
  // A root now on another volume refuses the snapshot.
  if (header.volumeUUID != volumeUUID_(v.root)) return std::nullopt;
  return snapshot;
}

void SearchService::build(bool keepServing, bool supersede) {
  const SearchSettings::Values v = settings_->values();
  std::uint64_t generation = 0;
  {
    std::lock_guard guard(lock_);
    // Without supersede a running build wins, so handleBatch's requests are dropped while one is
    // under way; rebuild() and start() always replace it.
    if (building_ && !supersede) return;
    generation = ++generation_;
    walkGeneration_->store(generation);
    building_ = true;
  }
  // With keepServing the index in service keeps answering, the Ready state stays, and runBuild
  // publishes no progress either.
  if (!keepServing) publish(SearchState{SearchState::Building{0}});
  // Taken before the walk, so that the changes made while it runs are
  // replayed into the new index.
  const std::uint64_t startEvent = events_->currentEventID();
  auto job =
      std::make_shared<const BuildJob>(BuildJob{walkOptions(v), generation, keepServing, startEvent, v.scopeKey()});
  background_(
      [weak = weak_from_this(), walkGeneration = walkGeneration_, job] { runBuild(weak, walkGeneration, *job); });
}

void SearchService::runBuild(const std::weak_ptr<SearchService>& weak,
                             const std::shared_ptr<const std::atomic<std::uint64_t>>& walkGeneration,
                             const BuildJob& job) {
  Walk walk;
  // The service is held only to copy walk_ and is released before the walk starts.
  if (auto self = weak.lock(); self && !self->isClosed()) {
    walk = self->walk_;
  } else {
    return;
  }
  // The walk does not hold the service: releasing it cancels the walk.
  const std::function<bool()> isCancelled = [walkGeneration, generation = job.generation] {
    // True as soon as a newer build, an unload, close() or the destructor stores another value.
    return walkGeneration->load() != generation;
  };
  // By value: a walker thread given up as stalled may call it after the walk.
  const std::function<void(long long)> progress = [weak, keepServing = job.keepServing,
                                                   generation = job.generation](long long found) {
    if (keepServing) return;
    if (auto self = weak.lock()) {
      self->publish(SearchState{SearchState::Building{found}}, std::nullopt, whileCurrent(generation));
    }
  };
  // Runs with no strong reference to the service; isCancelled and progress reach it only through
  // walkGeneration and the weak pointer.
  std::shared_ptr<const SearchIndex> index = walk(job.options, isCancelled, progress);

  auto self = weak.lock();
  if (!self) return;
  bool current = false;
  {
    std::lock_guard guard(self->lock_);
    current = !self->closed_ && self->generation_ == job.generation;
    // Only the build that is still current clears building_, so a superseded build never marks its
    // successor finished; a current build whose walk returned null still clears it.
    if (current) self->building_ = false;
  }
  // A null index from a cancelled walk, or a stale generation, ends here without touching the
  // state.
  if (!index || !current) return;
  auto live = makeLive(std::move(index), job.options.ignore, job.startEvent, self->home_);
  // The LiveIndex is made outside the lock, so the generation is checked again; adopt() checks
  // once more under the lock after the stream starts.
  if (!self->isCurrent(job.generation)) return;
  self->adopt(live, job.startEvent, job.scope, job.generation, true, job.options.ignore, job.options.root);
}

void SearchService::adopt(const std::shared_ptr<LiveIndex>& live, std::optional<std::uint64_t> since,
                          std::optional<std::string> scope, std::optional<std::uint64_t> generation, bool saveNow,
                          std::optional<std::vector<std::string>> ignore, std::optional<std::string> root) {
  // The stream is restarted from this index's event, so the batches replay what its base lacks.
  events_->stop();
  // The stream watches the root only; include folders get no live updates.
  const SearchSettings::Values v = settings_->values();
  // Each batch is moved onto the background scheduler, and both hops hold the service only weakly.
  const bool started = events_->start(v.root, since, [weak = weak_from_this()](std::vector<FileEvent> batch) {
    auto self = weak.lock();
    if (!self) return;
    self->background_([weak, batch = std::move(batch)] {
      if (auto s = weak.lock()) s->handleBatch(batch);
    });
  });
  if (!started) {
    // The index is not put into service and live_ stays as it was; the Failed state is dropped if
    // this build was superseded meanwhile.
    publish(SearchState{SearchState::Failed{failureReason}}, std::nullopt, whileCurrent(generation));
    return;
  }
  {
    std::unique_lock guard(lock_);
    // A build replaced while its stream started must not take over; the lock is released before
    // the stream is stopped again.
    if (generation && *generation != generation_) {
      guard.unlock();
      events_->stop();
      return;
    }
    live_ = live;
    activeScope_ = scope ? std::move(*scope) : v.scopeKey();
    activeIgnore_ = ignore ? std::move(*ignore) : v.ignore();
    activeRoot_ = std::move(root).value_or(v.root);
    activeSince_ = since.value_or(live->latestEventID());
    // Set even for an index fresh from the snapshot, so the next timed save writes it.
    dirty_ = true;
  }
  // A newer build may already be under way (a first batch can ask for one),
  // but until it is adopted this index is the one in service.
  Guard inService;
  if (generation) {
    // The weak pointer keeps the guard from holding the index alive; Ready lands only if this
    // exact index is still live_ when the main queue runs it.
    inService = [weakLive = std::weak_ptr<LiveIndex>(live)](const SearchService& self) {
      std::lock_guard guard(self.lock_);
      return self.live_ && self.live_ == weakLive.lock();
    };
  }
  publish(SearchState{SearchState::Ready{live->base()->count()}}, now_(), std::move(inService));
  if (saveNow) {
    background_([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->writeSnapshotNow();
    });
  }
}

// MARK: - Live updates and the snapshot

void SearchService::handleBatch(const std::vector<FileEvent>& batch) {
  std::shared_ptr<LiveIndex> live;
  {
    std::lock_guard guard(lock_);
    // A batch queued before close() does nothing.
    if (closed_) return;
    live = live_;
  }
  if (!live) return;
  const bool rebuildNeeded = live->apply(batch);
  {
    std::lock_guard guard(lock_);
    // Set for every batch, since the save looks only at this flag.
    dirty_ = true;
  }
  // When apply() returns true or the index needs compaction, a build replaces it in the background
  // while it keeps answering; supersede is false, so a build already running is not restarted.
  if (rebuildNeeded || live->needsCompaction()) build(true, false);
}

void SearchService::writeSnapshotNow() {
  std::shared_ptr<const SearchIndex> index;
  std::uint64_t lastEvent = 0;
  std::vector<std::string> ignore;
  std::string root;
  {
    std::lock_guard guard(lock_);
    // Nothing is written when closed, without an index, or when nothing has changed since the last
    // write.
    if (closed_ || !live_ || !dirty_) return;
    index = live_->base();
    lastEvent = activeSince_;
    ignore = activeIgnore_;
    root = activeRoot_;
    // Cleared before the write, so a batch applied during the write sets it again and the next
    // save catches it.
    dirty_ = false;
  }
  SnapshotHeader header;
  header.version = snapshotVersion;
  // The roots come from the index itself; loadSnapshot compares them with
  // ParallelWalker::walkedRoots of the settings.
  header.roots = index->roots();
  header.ignore = std::move(ignore);
  // Looked up at write time, from the root the index was built over rather than the current
  // setting.
  header.volumeUUID = volumeUUID_(root);
  header.lastEventID = lastEvent;
  header.entryCount = index->count();
  header.savedAt = now_();
  try {
    search_snapshot::write(*index, header, snapshotPath_);
  } catch (const std::exception&) {
    // Tried again at the next save.
    std::lock_guard guard(lock_);
    dirty_ = true;
  }
}

}  // namespace pommelbox
