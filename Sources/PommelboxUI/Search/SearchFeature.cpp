/*
 * Wires the search settings and a SearchService together for the app. The constructor builds the
 * service over the platform's Full Disk Access check, a live file-event source and a snapshot
 * path, and sends its deliveries to the main queue. start() runs a first refresh, then uses
 * weakCallback to call refresh on every settings change and to save the snapshot on a repeating
 * timer. stop() only ends the file events.
 */
#include "PommelboxUI/Search/SearchFeature.h"

#include <functional>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Engine/WeakCallback.h"
#include "PommelboxCore/Search/LiveFileEventSource.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Search/LiveFullDiskAccess.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"

namespace pommelbox {

// The empty braces leave the walk, the background scheduler, the volume lookup and the clock to
// SearchService::create's defaults, so the service gets a work queue of its own.
SearchFeature::SearchFeature(const FeatureServices& services)
    : mainRunLoop_(services.platform().mainRunLoop()),
      mainQueue_(services.platform().mainQueue()),
      settings_(std::make_shared<SearchSettings>(services.platform().standardDefaults())),
      service_(SearchService::create(
          settings_,
          std::make_shared<LiveFullDiskAccess>(services.platform().fullDiskAccess(), services.platform().homeFolder()),
          std::make_shared<LiveFileEventSource>(),
          SearchService::defaultSnapshotURL(services.platform().applicationSupportFolder()), {}, {},
          [queue = mainQueue_](std::function<void()> job) { queue.async(std::move(job)); }, {}, {},
          services.platform().homeFolder())) {}

SearchFeature::~SearchFeature() {
  // The repeating timer is invalidated so it no longer fires once the feature is gone; it is still
  // null if start() never ran.
  if (snapshotTimer_) snapshotTimer_->invalidate();
}

std::shared_ptr<SearchFeature> SearchFeature::create(const FeatureServices& services) {
  return std::shared_ptr<SearchFeature>(new SearchFeature(services));
}

void SearchFeature::start() {
  service_->refresh();
  settingsObserver_ =
      settings_->objectWillChange().subscribe(weakCallback(service_, &SearchService::refresh), mainQueue_);
  snapshotTimer_ =
      mainRunLoop_.addTimer(snapshotSaveInterval, true, weakCallback(service_, &SearchService::saveSnapshotIfNeeded));
}

void SearchFeature::retryIfPermitted() { service_->retryIfNeeded(); }

void SearchFeature::stop() { service_->shutdown(); }

}  // namespace pommelbox
