#pragma once
// Owns the life of the file-name index inside the app. From the search
// settings and Full Disk Access it decides whether an index should exist;
// it puts one into service from the snapshot file or by a full build, keeps
// it current from file-system events, writes the snapshot, answers name
// queries and publishes its state for the drawer.
//
// Threads: everything but search() is called on the main thread, and state
// and lastUpdated change only there, through `deliver`. Builds, event batches
// and snapshot writes run through `background`, a serial queue. Overlapping
// builds are ordered by a generation counter: a newer build or an unload
// cancels an older walk and drops its result. Every job it schedules holds it
// weakly, so it must live in a shared_ptr (see create()).
//
// Lifetime: without a `background` of the caller's, the service owns its work
// queue ("pommelbox.search.build"). What create() hands out owns the service;
// jobs on the queues hold it only while they run. When the last owner lets
// go, the file events stop, the walk in progress sees itself cancelled, the
// jobs still waiting find the service closed and do nothing, and the queue's
// thread has ended by the time that release returns: the owner joins it,
// never a job on the queue itself.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Search/QueryEngine.h"
#include "PommelboxCore/Search/SearchSnapshot.h"
#include "PommelboxUI/Search/SearchState.h"

namespace platform {
class DispatchQueue;
}

namespace pommelbox {

class FileEventSource;
class FullDiskAccessChecking;
class LiveIndex;
class RegionClassifier;
class SearchSettings;
struct FileEvent;
struct WalkOptions;

class SearchService : public platform::ObservableObject, public std::enable_shared_from_this<SearchService> {
 public:
  // Builds an index, or nothing when the cancellation test said so.
  using Walk = std::function<std::shared_ptr<const SearchIndex>(
      const WalkOptions&, const std::function<bool()>& isCancelled, const std::function<void(long long)>& progress)>;
  // Runs a job later: on the service's serial work queue, or on the main queue.
  using Scheduler = std::function<void(std::function<void()>)>;
  // The identity text of the volume holding a path, "" when unknown.
  using VolumeLookup = std::function<std::string(const std::string&)>;

  static constexpr int walkerThreads = 6;
  static constexpr double stallTimeout = 20.0;
  static constexpr std::int64_t rescanLimit = 200000;
  static constexpr std::int64_t minChanges = 5000;
  static constexpr std::int64_t hardCap = 100000;
  static constexpr std::int64_t snapshotVersion = search_snapshot::kCurrentVersion;
  static constexpr const char* failureReason = "FSEvents";

  // `home` is the user's home folder, the classifier's (empty: none).
  // Empty functions take the defaults: liveWalk over `home`, a work queue of the
  // service's own, the volume's identity and the wall clock. `deliver` runs
  // a job on the main queue; required (std::invalid_argument without it).
  // Starts nothing.
  static std::shared_ptr<SearchService> create(std::shared_ptr<SearchSettings> settings,
                                               std::shared_ptr<FullDiskAccessChecking> fda,
                                               std::shared_ptr<FileEventSource> events, std::string snapshotPath,
                                               Walk walk, Scheduler background, Scheduler deliver,
                                               VolumeLookup volumeUUID = {}, std::function<double()> now = {},
                                               std::string home = {});

  // A ParallelWalker with the given options and the standard classifier of
  // `home`.
  static std::shared_ptr<const SearchIndex> liveWalk(const std::string& home, const WalkOptions& options,
                                                     const std::function<bool()>& isCancelled,
                                                     const std::function<void(long long)>& progress);
  // "search-index.snap" in the app's folder of `applicationSupport`.
  static std::string defaultSnapshotURL(const std::string& applicationSupport);
  // `home` first, "/Applications" as the user root, the built-in noisy names.
  static RegionClassifier standardClassifier(const std::string& home);

  const SearchState& state() const { return state_.get(); }
  // When an index last went into service (seconds since 1970); never cleared.
  const std::optional<double>& lastUpdated() const { return lastUpdated_.get(); }
  platform::Subscription subscribeState(std::function<void(const SearchState&)> callback,
                                        platform::SubscribeOptions options);

  const std::shared_ptr<SearchSettings>& settings() const { return settings_; }

  // Brings the index in line with the settings and the permission.
  void refresh();
  // refresh() while the permission is what is missing.
  void retryIfNeeded();
  // A new build that keeps the current index answering; replaces a running one.
  void rebuild();
  // Removes the index and its snapshot; builds anew when search may run.
  void clearIndex();
  // Writes the snapshot on the work queue when the index changed.
  void saveSnapshotIfNeeded();
  // Stops the file events; the snapshot is not written, the state stays.
  void shutdown();

  // At most `limit` hits of the index in service; empty without an index or
  // for text that makes no query. Any thread.
  std::vector<SearchResult> search(const std::string& text, int limit, const std::function<bool()>& isCancelled);

 public:
  SearchService(platform::Passkey<SearchService>, std::shared_ptr<SearchSettings> settings,
                std::shared_ptr<FullDiskAccessChecking> fda, std::shared_ptr<FileEventSource> events,
                std::string snapshotPath, Walk walk, Scheduler background, Scheduler deliver, VolumeLookup volumeUUID,
                std::function<double()> now, std::unique_ptr<platform::DispatchQueue> workQueue);
  ~SearchService() override;

 private:
  struct BuildJob;
  using Snapshot = std::pair<std::shared_ptr<const SearchIndex>, SnapshotHeader>;

  // What create() hands out: the last one to go closes the service.
  struct Owner {
    explicit Owner(std::shared_ptr<SearchService> owned);
    ~Owner();
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    std::shared_ptr<SearchService> service;
  };
  // Stops the file events and the work, and joins the work queue; on the
  // owner's thread, never on the queue's.
  void close();
  bool isClosed() const;

  // Checked on the main queue just before the state is set.
  using Guard = std::function<bool(const SearchService&)>;
  void publish(SearchState state, std::optional<double> updated = std::nullopt, Guard stillValid = {});
  // While that build is the current one; always without a generation.
  static Guard whileCurrent(std::optional<std::uint64_t> generation);
  void unload(bool deleteSnapshot, bool keepState);
  void start();
  std::optional<Snapshot> loadSnapshot();
  void build(bool keepServing, bool supersede);
  static void runBuild(const std::weak_ptr<SearchService>& weak,
                       const std::shared_ptr<const std::atomic<std::uint64_t>>& walkGeneration, const BuildJob& job);
  void adopt(const std::shared_ptr<LiveIndex>& live, std::optional<std::uint64_t> since,
             std::optional<std::string> scope, std::optional<std::uint64_t> generation, bool saveNow,
             std::optional<std::vector<std::string>> ignore, std::optional<std::string> root);
  void handleBatch(const std::vector<FileEvent>& batch);
  void writeSnapshotNow();
  bool isCurrent(std::uint64_t generation) const;
  void removeSnapshotFile() const;

  platform::Published<SearchState> state_{this, SearchState{}};
  platform::Published<std::optional<double>> lastUpdated_{this, std::nullopt};
  std::shared_ptr<SearchSettings> settings_;
  std::shared_ptr<FullDiskAccessChecking> fda_;
  std::shared_ptr<FileEventSource> events_;
  std::string snapshotPath_;
  // The user's home folder, the classifier's; set once by create().
  std::string home_;
  Walk walk_;
  Scheduler background_;
  Scheduler deliver_;
  VolumeLookup volumeUUID_;
  std::function<double()> now_;

  mutable std::mutex lock_;  // guards the fields below, and nothing else
  bool closed_ = false;      // its owners are gone
  std::shared_ptr<LiveIndex> live_;
  std::uint64_t generation_ = 0;
  bool building_ = false;
  bool dirty_ = false;  // the index in service holds changes the snapshot lacks
  std::optional<std::string> activeScope_;
  std::vector<std::string> activeIgnore_;
  std::string activeRoot_ = "/";
  // The event from which the base of the index in service is current. The
  // snapshot holds the base only, so it records this event rather than the
  // latest one applied: a load then replays the changes the file lacks.
  std::uint64_t activeSince_ = 0;

  // The generation a walk must carry to go on, kept apart from the service so
  // that a walk can poll it without holding the service: a poll that held it
  // could make the walk's own thread the last owner, and the queue would then
  // outlive the service. Zero once the service is gone.
  std::shared_ptr<std::atomic<std::uint64_t>> walkGeneration_ = std::make_shared<std::atomic<std::uint64_t>>(0);

  // Last, so that it goes first: its jobs drain while the rest still stands.
  // Null when the caller schedules background work itself.
  std::unique_ptr<platform::DispatchQueue> workQueue_;
};

}  // namespace pommelbox
