#pragma once
// What happened to the files of the preferences folders, as the kernel tells
// it (inotify): lets a defaults domain know that its file is still the one
// it read without opening it again.
//
// A file has a stamp once `watch` was asked for it. While two stamps of one
// file are equal nothing happened to it in between: no write, rename into
// or out of its place, removal, or change of its attributes. Where the watch
// cannot vouch for a file it gives no stamp, and the caller looks for
// itself: no inotify instance or watch to be had, the folder missing,
// removed or moved away (a watch follows the folder it was set on, not its
// path), or the file a symbolic link, whose target changes in a folder the
// watch does not look at. When the kernel drops events (its queue
// overflowed) every file gets a new stamp, so everything is looked at again.
//
// Events are taken in when a stamp is asked for, on the asking thread; no
// thread or run-loop source of its own. Nothing is kept of files no stamp
// was asked for, and a folder's watch goes with the folder.
//
// One instance for the process, on purpose: the kernel grants each user few
// inotify instances (128 by default, for all of the user's programs), while
// a process opens domains of the same folder from many places, read-only
// views of other domains for a single look among them; one instance per
// domain would run out. A child made by fork shares the parent's instance
// (reading it would take the parent's events), so it makes its own on first
// use. All members are thread-safe.

#include <sys/types.h>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class PreferencesWatch {
 public:
  struct Stamp {
    std::uint64_t epoch = 0;          // new whenever the folder's watch is set again or events were lost
    std::uint64_t changes = 0;        // events for the file within the epoch
    std::uint32_t lastEvent = 0;      // the newest of them (IN_* bits)
    std::uint32_t previousEvent = 0;  // the one before
    bool operator==(const Stamp&) const = default;
  };

  static PreferencesWatch& shared();

  PreferencesWatch();
  ~PreferencesWatch();
  PreferencesWatch(const PreferencesWatch&) = delete;
  PreferencesWatch& operator=(const PreferencesWatch&) = delete;

  // Sets a watch on the folder of `path` unless one is on it already (again
  // when the folder now at that path is not the one watched), takes in the
  // events queued so far, and gives the file's stamp. Ask before reading the
  // file, so that a change made while it is read is not missed.
  std::optional<Stamp> watch(const std::string& path);
  // The file's stamp after taking in the events queued so far; none unless
  // `watch` gave one and the folder is watched still.
  std::optional<Stamp> stamp(const std::string& path);

  // Whether all that happened to the file between `before` and `after` is one
  // file renamed into its place, perhaps closed after (the writer's own
  // descriptor): an atomic write, the writer's own when nobody else could
  // write in between.
  static bool isOneReplacement(const Stamp& before, const Stamp& after);

 private:
  struct FileRecord {
    std::uint64_t changes = 0;
    std::uint32_t lastEvent = 0;
    std::uint32_t previousEvent = 0;
  };
  struct Folder {
    int descriptor = -1;  // the inotify watch
    dev_t device = 0;     // the folder watched, as it was before the watch was set
    ino_t inode = 0;
    std::uint64_t epoch = 0;
    std::map<std::string, FileRecord> files;  // by name: only those asked for
  };

  // False when there is no instance (none could be made).
  bool readyLocked();
  void drainLocked();
  void dropLocked(int descriptor, bool removeWatch);
  std::optional<Stamp> stampLocked(const std::string& folder, const std::string& name) const;

  std::mutex mutex_;
  int fd_ = -1;
  pid_t owner_ = 0;  // the process the instance belongs to
  std::uint64_t epochs_ = 0;
  std::map<std::string, Folder> folders_;  // by path
};

}  // namespace platform
