#pragma once
// The files tab's list of recent items. Each refresh (every time the drawer
// shows) scans the recent folders off the main thread and publishes the
// answer on it; an answer that a later refresh overtook is dropped, so only
// the newest scan ever shows, and the old lists stay until it arrives.
//
// Main thread only, but for the scan. The scan's jobs hold the model weakly,
// so it lives in a shared_ptr (see create()).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Drawer/RecentFilesProvider.h"

namespace pommelbox {

class FileOpening;

class DrawerViewModel : public platform::ObservableObject, public std::enable_shared_from_this<DrawerViewModel> {
 public:
  using Scheduler = std::function<void(std::function<void()>)>;

  // `background` runs a scan off the main thread, `deliver` its answer on
  // the main queue; both required (std::invalid_argument without). Starts no
  // scan.
  static std::shared_ptr<DrawerViewModel> create(RecentFilesProvider recents, std::shared_ptr<FileOpening> opener,
                                                 Scheduler background, Scheduler deliver);

  const std::vector<RecentFile>& recent() const { return recent_.get(); }
  // Folders that exist but could not be listed at the last scan.
  const std::vector<std::string>& unreadable() const { return unreadable_.get(); }

  // Asks for a fresh scan; returns at once.
  void refresh();
  void open(const std::string& path);
  void reveal(const std::string& path);

 public:
  DrawerViewModel(platform::Passkey<DrawerViewModel>, RecentFilesProvider recents, std::shared_ptr<FileOpening> opener,
                  Scheduler background, Scheduler deliver);

 private:
  platform::Published<std::vector<RecentFile>> recent_{this};
  platform::Published<std::vector<std::string>> unreadable_{this};
  RecentFilesProvider recents_;
  std::shared_ptr<FileOpening> opener_;
  Scheduler background_;
  Scheduler deliver_;
  std::int64_t refreshToken_ = 0;  // main thread only
};

}  // namespace pommelbox
