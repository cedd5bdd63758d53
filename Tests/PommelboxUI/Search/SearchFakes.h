#pragma once
// The file-search service's surroundings as tests play them: file events
// that arrive when the test delivers them, a Full Disk Access answer the test
// sets, and a service whose index over a folder tree is in service at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Search/FileEvent.h"
#include "PommelboxUI/Search/FullDiskAccessChecking.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "Support/ManualQueue.h"

namespace pommelbox::search_fakes {

class FakeEvents final : public FileEventSource {
 public:
  struct Start {
    std::string root;
    std::optional<std::uint64_t> since;
    bool operator==(const Start&) const = default;
  };
  std::uint64_t currentEventID() override { return current; }
  bool start(const std::string& root, std::optional<std::uint64_t> since, Handler h) override {
    stop();
    starts.push_back({root, since});
    if (!startSucceeds) return false;
    handler = std::move(h);
    return true;
  }
  void stop() override {
    ++stops;
    handler = nullptr;
  }
  bool running() const { return static_cast<bool>(handler); }
  void deliver(std::vector<FileEvent> batch) { handler(std::move(batch)); }

  std::uint64_t current = 100;
  bool startSucceeds = true;
  std::vector<Start> starts;
  int stops = 0;
  Handler handler;
};

class FakeAccess final : public FullDiskAccessChecking {
 public:
  bool isGranted() override { return granted; }
  bool granted = true;
};

// Search switched on over `root` with access granted, its index built and in
// service when this returns. Its work and deliveries wait on `queue`, which
// must outlive it.
inline std::shared_ptr<SearchService> readyService(const std::string& root, const std::string& snapshotPath,
                                                   testing_support::ManualQueue& queue) {
  auto settings = std::make_shared<SearchSettings>(platform::DefaultsDomain::ephemeral("search-fakes"));
  settings->setRoot(root);
  settings->setEnabled(true);
  auto service = SearchService::create(settings, std::make_shared<FakeAccess>(), std::make_shared<FakeEvents>(),
                                       snapshotPath, {}, queue.scheduler(), queue.scheduler());
  service->refresh();
  queue.runAll();
  return service;
}

}  // namespace pommelbox::search_fakes
