#pragma once
// Owns the rule file: loads it, applies each edit of the rule list in memory,
// validates new and changed rules, and writes the whole file after every
// successful edit. A failed write puts memory back as it was.
//
// Several processes may edit one file. An edit holds an advisory lock on the
// file's folder from reading to replacing the file, and when the file changed
// on disk since this store last read or wrote it, the edit applies to the
// rules the file holds now (a file that no longer reads or decodes refuses
// the edit as a failed load does). A lock another process keeps for longer
// than the wait fails the edit as a write failure.
//
// Every failed load (including the reload at the start of an edit) is
// logged once, with the file's path and the reason. A file larger than
// `maximumFileSize` is refused unread, as an unreadable one is. The copy of
// an undecodable file is made only when no earlier copy beside it holds the
// same bytes; the error then names that earlier copy.

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Foundation/AdvisoryLock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Config/RuleValidator.h"

namespace pommelbox {

class RuleStore {
 public:
  class StoreError : public std::exception {
   public:
    struct Corrupt {
      std::optional<std::string> backupPath;  // none when no copy could be made
      bool operator==(const Corrupt&) const = default;
    };
    struct UnsupportedSchemaVersion {
      std::int64_t version = 0;
      bool operator==(const UnsupportedSchemaVersion&) const = default;
    };
    struct Invalid {
      std::vector<RuleIssue> issues;
      bool operator==(const Invalid&) const = default;
    };
    struct DuplicateId {
      std::string id;
      bool operator==(const DuplicateId&) const = default;
    };
    struct NotFound {
      std::string id;
      bool operator==(const NotFound&) const = default;
    };
    struct WriteFailed {
      std::string description;
      bool operator==(const WriteFailed&) const = default;
    };
    struct NotLoaded {
      bool operator==(const NotLoaded&) const = default;
    };
    using Value =
        std::variant<Corrupt, UnsupportedSchemaVersion, Invalid, DuplicateId, NotFound, WriteFailed, NotLoaded>;

    explicit StoreError(Value value);
    const Value& value() const { return value_; }
    template <class T>
    const T* as() const {
      return std::get_if<T>(&value_);
    }
    const char* what() const noexcept override { return what_.c_str(); }
    bool operator==(const StoreError& o) const { return value_ == o.value_; }

   private:
    Value value_;
    std::string what_;
  };

  // The file exists but could not be read (permissions, a folder in its
  // place, an I/O error, a size beyond `maximumFileSize`); what() describes
  // why and names the file. Not a StoreError: it says nothing about content.
  struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // About 4,000 rules as the store writes them, far more than anyone makes;
  // decoding that many takes about a third of a second on the main thread,
  // where a file of tens of megabytes would hold the app up for seconds and
  // take hundreds of megabytes.
  static constexpr std::uint64_t maximumFileSize = 2 * 1024 * 1024;

  // `wallClock` stamps the names of backup copies; `lockWait` bounds the wait
  // for another process's edit; `flush` is how each save is written (a
  // scratch store, such as a preview's, need not reach the disk).
  explicit RuleStore(std::string filePath, platform::WallClock wallClock = platform::wallClockNow,
                     platform::AdvisoryLock::Wait lockWait = {},
                     platform::files::Flush flush = platform::files::Flush::toDisk);

  // "<applicationSupport>/Pommelbox/config.json". Creates nothing.
  static std::string defaultFilePath(const std::string& applicationSupport);

  const std::string& filePath() const { return filePath_; }
  const Config& config() const { return config_; }

  // Throws StoreError (corrupt, unsupportedSchemaVersion) or ReadError.
  void load();

  Rule add(const Rule& rule);
  void update(const Rule& rule);
  void remove(const std::string& id);
  void setEnabled(const std::string& id, bool enabled);

 private:
  void requireLoaded() const;
  std::optional<std::string> readFile();
  void adopt(const std::optional<std::string>& bytes);
  bool reloadIfChanged();
  template <class Change>
  void edit(Change&& change);
  void save(const Config& config);
  std::optional<std::string> backUp(const std::string& bytes);
  std::optional<std::string> earlierCopyOf(const std::string& bytes) const;

  std::string filePath_;
  platform::WallClock wallClock_;
  platform::AdvisoryLock::Wait lockWait_;
  platform::files::Flush flush_;
  Config config_;
  bool isLoaded_ = false;
  std::optional<std::string> fileBytes_;  // the file as last read or written; none: no file
};

}  // namespace pommelbox
