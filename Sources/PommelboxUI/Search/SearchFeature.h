#pragma once
// File search: its settings and the SearchService over them with the Full
// Disk Access check and the file events. It starts after the switching model: a first
// refresh, then one at every change of its settings and a save of the
// snapshot every 600 s. The permission retry refreshes it while it waits for
// Full Disk Access, and its file events stop at quit (the snapshot is not
// written then).

#include <memory>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"

namespace platform {
class Timer;
}  // namespace platform

namespace pommelbox {

class FeatureServices;
class SearchService;
class SearchSettings;

class SearchFeature final : public AppFeature {
 public:
  static constexpr double snapshotSaveInterval = 600;

  // Built over the app's services (FeatureServices.h), its snapshot in
  // their Application Support folder.
  static std::shared_ptr<SearchFeature> create(const FeatureServices& services);
  ~SearchFeature() override;

  std::string_view name() const override { return "search"; }
  Steps steps() const override {
    return {.start = StartStep::afterRules, .retry = RetryStep::search, .stop = QuitStep::searchFileEvents};
  }
  void start() override;
  void retryIfPermitted() override;
  void stop() override;

  const std::shared_ptr<SearchService>& service() const { return service_; }
  const std::shared_ptr<SearchSettings>& settings() const { return settings_; }
  // Null until the start.
  const std::shared_ptr<platform::Timer>& snapshotTimer() const { return snapshotTimer_; }

 private:
  explicit SearchFeature(const FeatureServices& services);

  platform::WeakRunLoop mainRunLoop_;
  platform::WeakDispatchQueue mainQueue_;
  std::shared_ptr<SearchSettings> settings_;
  std::shared_ptr<SearchService> service_;
  platform::Subscription settingsObserver_;
  std::shared_ptr<platform::Timer> snapshotTimer_;
};

}  // namespace pommelbox
