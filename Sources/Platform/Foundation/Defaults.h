#pragma once
// Defaults domains: typed key/value settings, persisted per domain as a JSON
// file "<domain>.json" in a preferences folder, the user's
// ~/Library/Preferences as the platform services give it
// (PlatformServices::preferencesFolder()) (the PlistValue JSON form,
// owner-only 0600, written by temporary file + rename). Booleans, integers,
// reals, texts, data, arrays and dictionaries stay distinct kinds.
//
// Reading. A domain reads its file once and again only when it changed, so
// two processes see each other's writes. Every access looks with one
// stat(2) (inode, size, modification and change times) and asks the
// process's PreferencesWatch whether anything happened to the file since it
// was read; the watch is set before the file is read, so no change goes
// unseen. Where the watch cannot vouch for the file (no inotify, the folder
// gone or moved, the file a link, events lost) the file's times decide, and
// for two seconds after a change its bytes are compared as well, as times
// that fine are not trustworthy. A domain's own write is not read back.
//
// Limits. A file larger than `maximumFileSize` is refused unread (by its
// size; the read itself stops one byte past the limit, should the file
// grow meanwhile), and nesting deeper than the JSON reader's cap is refused
// by the reader, so whatever a file holds, reading it takes little memory
// and time. Writers refuse a value that would take the file past either.
//
// A bad file: one too large, or one that does not decode to a dictionary.
// The domain reads as empty, so its registered defaults show, and the error
// is logged once for that file. A persistent domain moves the file aside at
// once, to "<domain>.json.bak-<unix time>" (with "-2", "-3"… when that is
// taken), keeping the user's bytes as they were: under the preferences
// folder's lock, and only when the file there is still the one examined
// (one that changed meanwhile is looked at anew). Should it not move (the
// lock not had in time, the folder not writable), the first write moves it
// before replacing it, or is refused. A read-only view of another domain
// moves nothing. A file that cannot be read at all (no permission, not a
// regular file, no free descriptor) says nothing of its content and is left
// in place: the values last read stay, every access tries again, and
// writes are refused until a read succeeds.
//
// Writers serialise on an advisory lock on the preferences folder and
// re-read before they change the file, so concurrent writers of different
// keys lose nothing.
//
// Each domain object has a registration layer below its stored values
// (registerDefaults): never persisted, kept only as long as the object.
// Within a process, `suite(name)` hands out one shared object per domain
// file while anyone holds it. That registry stays process-wide on purpose:
// two objects over one file would each keep their own registrations and
// cached values. All members are thread-safe.

#include "Platform/Foundation/PreferencesWatch.h"
#include "Platform/Foundation/PropertyList.h"

#include <sys/types.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AdvisoryLock;

class DefaultsDomain {
 public:
  enum class Storage {
    persistent,  // read and written through the domain's file
    ephemeral,   // in memory only; never reads or writes any file
    foreign,     // read-only view of another domain's file
  };

  // The app's own domain; a program's composition root opens its standard
  // domain by name (see PlatformServices).
  static constexpr const char* defaultStandardName = "net.pommelfield.pommelbox";
  // The preferences of any application (natural scrolling, the function-key
  // mode): system-wide settings the product reads and, for some, writes.
  static constexpr const char* globalDomainName = "NSGlobalDomain";

  // A named persistent domain, its file in `folder`; nullptr when the name
  // is invalid.
  static std::shared_ptr<DefaultsDomain> suite(const std::string& name, const std::string& folder);
  // A fresh in-memory domain: it never reads or writes a file, and what is
  // written to it reaches no other domain. The name only labels it.
  static std::shared_ptr<DefaultsDomain> ephemeral(const std::string& name = "ephemeral");
  // The same, starting from a copy of `seed` as it is now (its stored values
  // and its registered defaults); later changes on either side stay apart.
  // Previews seed from the user's domain to show real settings and still
  // write nothing back.
  static std::shared_ptr<DefaultsDomain> ephemeral(const DefaultsDomain& seed, const std::string& name = "ephemeral");
  // A read-only view of another domain's file in `folder`; nullptr when the
  // name is invalid.
  static std::shared_ptr<DefaultsDomain> foreign(const std::string& name, const std::string& folder);

  // A domain name becomes a file name: not empty, at most 250 bytes, no "/",
  // no "..", no NUL, not starting with ".".
  static bool isValidName(std::string_view name);

  // The largest domain file read, in bytes. Settings are flags, numbers,
  // short texts and lists a user keeps by hand (excluded apps, exception
  // words): a few kilobytes, and tens of thousands of list entries before
  // this is reached. Larger files are not settings the product wrote, and
  // reading one whole would hold up the program that needs it to start.
  static constexpr std::uint64_t maximumFileSize = 1 << 20;

  DefaultsDomain(const DefaultsDomain&) = delete;
  DefaultsDomain& operator=(const DefaultsDomain&) = delete;
  ~DefaultsDomain();

  const std::string& name() const { return name_; }
  Storage storage() const { return storage_; }
  // The backing file; empty for ephemeral domains.
  const std::string& filePath() const { return path_; }

  // The stored value, else the registered default, else none.
  std::optional<PlistValue> object(const std::string& key) const;

  // Exact-kind reads: none when absent or of another kind.
  std::optional<bool> boolOnly(const std::string& key) const;
  std::optional<std::int64_t> integerOnly(const std::string& key) const;
  std::optional<double> number(const std::string& key) const;  // integer or real
  std::optional<std::string> string(const std::string& key) const;
  // Text as is; an integer or real as its shortest decimal text ("3", "2.5").
  std::optional<std::string> stringOrNumberAsText(const std::string& key) const;

  // Loose reads. boolean: true for true, a non-zero number, or a text that
  // is "YES"/"true" (any case) or a non-zero number; else false.
  // integer/real: numbers converted (reals truncated toward zero and clamped),
  // booleans as 0/1, texts parsed as a whole number; else 0.
  bool boolean(const std::string& key) const;
  std::int64_t integer(const std::string& key) const;
  double real(const std::string& key) const;

  // The loose readings of boolean(), integer() and stringOrNumberAsText()
  // applied to a value already in hand.
  static bool booleanOf(const PlistValue& value);
  static std::int64_t integerOf(const PlistValue& value);
  static std::optional<std::string> textOf(const PlistValue& value);

  // Stores a value (persistent domains: written to disk before returning).
  // False when the domain is foreign, the value holds a non-finite real or a
  // date outside the years 0000...9999 (neither has a JSON form that reads
  // back), it would make the file too large or too deeply nested to be
  // read, or the file could not be written; the domain is then unchanged,
  // and the caller must not go on as if the value were stored.
  [[nodiscard]] bool set(const std::string& key, PlistValue value);
  // Removes a stored value; the registered default shows through again.
  // False when the domain is foreign or the file could not be written.
  [[nodiscard]] bool remove(const std::string& key);

  // Adds defaults below the stored values; later registrations win per key.
  void registerDefaults(const PlistValue::Dictionary& defaults);

  // Keys with stored values (not registered ones), sorted.
  std::vector<std::string> keys() const;
  // Registered defaults overlaid with the stored values.
  PlistValue::Dictionary dictionaryRepresentation() const;

 private:
  struct FileState {
    bool present = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeNanoseconds = 0;
    std::int64_t ctimeNanoseconds = 0;
    bool operator==(const FileState&) const = default;
  };
  struct Token {};

 public:
  DefaultsDomain(Token, std::string name, Storage storage, std::string path);

 private:
  static std::shared_ptr<DefaultsDomain> shared(const std::string& name, const std::string& folder);
  static FileState fileStateOf(const std::string& path);
  static bool isRacy(const FileState& state);
  // `folderLock`: the preferences folder's lock, when the caller holds it.
  void refreshLocked(const AdvisoryLock* folderLock = nullptr) const;
  void refuseFileLocked(const std::string& reason, const AdvisoryLock* folderLock) const;
  bool changeLocked(const std::string& key, std::optional<PlistValue> value);
  std::optional<PlistValue> lookupLocked(const std::string& key) const;
  std::optional<PlistValue> lookup(const std::string& key) const;

  const std::string name_;
  const Storage storage_;
  const std::string path_;
  mutable std::mutex mutex_;
  mutable PlistValue::Dictionary stored_;
  mutable FileState seen_;
  // The watch's stamp of the file as last read; none when the watch cannot
  // vouch for it.
  mutable std::optional<PreferencesWatch::Stamp> stamp_;
  mutable std::optional<std::string> raw_;  // the file's bytes as last read
  mutable bool oversized_ = false;          // the file last seen was refused unread
  mutable bool racy_ = false;               // seen_ alone cannot prove the file unchanged
  mutable bool damaged_ = false;            // the file on disk is bad and still in place
  PlistValue::Dictionary registered_;
};

}  // namespace platform
