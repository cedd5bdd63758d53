/*
 * Every accessor takes the one mutex, so the host's writes of the selection and target and the
 * plug-in's reads from any thread see whole values; each getter returns a copy made under the
 * lock.
 */
#include "Platform/Finder/FinderSync.h"

namespace platform {

std::set<std::string> FinderSyncController::directoryURLs() const {
  std::lock_guard lock(mutex_);
  return directories_;
}

void FinderSyncController::setDirectoryURLs(std::set<std::string> urls) {
  std::lock_guard lock(mutex_);
  directories_ = std::move(urls);
}

std::vector<std::string> FinderSyncController::selectedItemURLs() const {
  std::lock_guard lock(mutex_);
  return selection_;
}

std::optional<std::string> FinderSyncController::targetedURL() const {
  std::lock_guard lock(mutex_);
  return target_;
}

// Only the host (a friend) reaches this, before it asks for a menu.
void FinderSyncController::setSelectedItemURLs(std::vector<std::string> urls) {
  std::lock_guard lock(mutex_);
  selection_ = std::move(urls);
}

void FinderSyncController::setTargetedURL(std::optional<std::string> url) {
  std::lock_guard lock(mutex_);
  target_ = std::move(url);
}

}  // namespace platform
