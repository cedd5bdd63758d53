#include "Platform/Foundation/PreferencesWatch.h"

#include "Platform/Foundation/Files.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Everything that can change what a read of a file in the folder gives, and
// what ends the watch of the folder itself.
constexpr std::uint32_t kFileEvents =
    IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

}  // namespace

PreferencesWatch& PreferencesWatch::shared() {
  static PreferencesWatch* instance = new PreferencesWatch;  // outlives every static destructor
  return *instance;
}

PreferencesWatch::PreferencesWatch() = default;

PreferencesWatch::~PreferencesWatch() {
  if (fd_ >= 0 && owner_ == ::getpid()) ::close(fd_);
}

bool PreferencesWatch::isOneReplacement(const Stamp& before, const Stamp& after) {
  if (after.epoch != before.epoch) return false;
  if (after.changes == before.changes + 1) return (after.lastEvent & IN_MOVED_TO) != 0;
  return after.changes == before.changes + 2 && (after.previousEvent & IN_MOVED_TO) != 0 &&
         after.lastEvent == IN_CLOSE_WRITE;
}

bool PreferencesWatch::readyLocked() {
  const pid_t self = ::getpid();
  if (owner_ != self) {
    // The parent's instance, or none yet: a fork's child starts afresh
    // (closing its copy leaves the parent's instance as it is).
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    folders_.clear();
    owner_ = self;
  }
  if (fd_ < 0) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return fd_ >= 0;
}

void PreferencesWatch::drainLocked() {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: nothing queued
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(n);) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += sizeof event + event.len;
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        for (auto& [path, folder] : folders_) folder.epoch = ++epochs_;
        continue;
      }
      if ((event.mask & kFolderGone) != 0) {
        dropLocked(event.wd, (event.mask & IN_IGNORED) == 0);
        continue;
      }
      if (event.len == 0 || (event.mask & kFileEvents) == 0) continue;
      const std::string file(name, ::strnlen(name, event.len));
      for (auto& [path, folder] : folders_) {
        if (folder.descriptor != event.wd) continue;
        if (const auto it = folder.files.find(file); it != folder.files.end()) {
          ++it->second.changes;
          it->second.previousEvent = it->second.lastEvent;
          it->second.lastEvent = event.mask;
        }
      }
    }
  }
}

void PreferencesWatch::dropLocked(int descriptor, bool removeWatch) {
  // A folder moved away keeps its watch, on a folder no path of ours leads
  // to any more; one removed or unmounted has lost it already.
  if (removeWatch) ::inotify_rm_watch(fd_, descriptor);
  std::erase_if(folders_, [descriptor](const auto& entry) { return entry.second.descriptor == descriptor; });
}

std::optional<PreferencesWatch::Stamp> PreferencesWatch::stampLocked(const std::string& folder,
                                                                     const std::string& name) const {
  const auto it = folders_.find(folder);
  if (it == folders_.end()) return std::nullopt;
  const auto file = it->second.files.find(name);
  if (file == it->second.files.end()) return std::nullopt;
  return Stamp{it->second.epoch, file->second.changes, file->second.lastEvent, file->second.previousEvent};
}

std::optional<PreferencesWatch::Stamp> PreferencesWatch::watch(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (!readyLocked()) return std::nullopt;
  drainLocked();
  const std::string folderPath = files::parentPath(path);
  const std::string name = files::lastComponent(path);
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return std::nullopt;
  // Looked at before the watch is set: should another folder take the path
  // in between, the next look finds it differs and sets the watch again,
  // rather than trusting a watch on a folder the path no longer leads to.
  struct stat st {};
  auto it = folders_.find(folderPath);
  if (::stat(folderPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (it != folders_.end()) dropLocked(it->second.descriptor, true);
    return std::nullopt;
  }
  if (it != folders_.end() && (it->second.device != st.st_dev || it->second.inode != st.st_ino)) {
    dropLocked(it->second.descriptor, true);
    it = folders_.end();
  }
  if (it == folders_.end()) {
    const int descriptor = ::inotify_add_watch(fd_, folderPath.c_str(), kFileEvents | kFolderGone | IN_ONLYDIR);
    if (descriptor < 0) return std::nullopt;
    // Another path to the same folder shares the kernel's watch; both go
    // when it does.
    it = folders_.emplace(folderPath, Folder{descriptor, st.st_dev, st.st_ino, ++epochs_, {}}).first;
  }
  it->second.files.try_emplace(name);
  return stampLocked(folderPath, name);
}

std::optional<PreferencesWatch::Stamp> PreferencesWatch::stamp(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (owner_ != ::getpid() || fd_ < 0) return std::nullopt;
  drainLocked();
  return stampLocked(files::parentPath(path), files::lastComponent(path));
}

}  // namespace platform
