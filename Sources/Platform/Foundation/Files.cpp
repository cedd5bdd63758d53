#include "Platform/Foundation/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

namespace platform::files {

namespace {

namespace fs = std::filesystem;

tl::unexpected<Error> fail(const std::string& what, int code = errno) {
  return failure(what + ": " + std::strerror(code), code);
}

// Closes a descriptor on every path out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // close(2) can report a failed delayed write; callers that care ask.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void release() { fd_ = -1; }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes a rename durable: the new directory entry survives a crash only once
// the directory itself is synced.
void syncDirectory(const std::string& dir) {
  Descriptor fd{::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.valid()) ::fsync(fd.get());
}

bool statPath(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

// Copies one regular file's bytes into a destination created exclusively.
Result<> copyRegularFile(const std::string& from, const std::string& to) {
  Descriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (!in.valid()) return fail("cannot open " + from);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return fail("cannot read " + from);
  if (!S_ISREG(st.st_mode)) return fail("not a regular file: " + from, EINVAL);
  Descriptor out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777)};
  if (!out.valid()) return fail("cannot create " + to);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || !writeAll(out.get(), std::string_view(buffer, static_cast<std::size_t>(n)))) {
      const int code = errno;
      out.reset();
      ::unlink(to.c_str());
      return fail("cannot copy " + from + " to " + to, code);
    }
    if (n == 0) break;
  }
  // The umask trimmed the mode given to open(2); the copy keeps the original's.
  ::fchmod(out.get(), st.st_mode & 07777);
  if (!out.close()) {
    const int code = errno;
    ::unlink(to.c_str());
    return fail("cannot copy " + from + " to " + to, code);
  }
  return {};
}

// A move across file systems: copy the item, then remove the original.
Result<> copyThenRemove(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return fail("cannot move " + from);
  if (S_ISREG(st.st_mode)) {
    if (Result<> copied = copyRegularFile(from, to); !copied) return copied;
  } else {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
      fs::remove_all(to, ec);
      return fail("cannot move " + from + " to " + to, EXDEV);
    }
  }
  std::error_code ec;
  fs::remove_all(from, ec);
  if (ec) return fail("cannot remove " + from + " after copying it", ec.value());
  return {};
}

std::string trimTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

// The Trash keeps original locations as absolute, percent-encoded paths.
std::string percentEncodedPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~' || c == '/';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
  return buffer;
}

// "name", "name 2", "name 3"… keeping the extension last, as the Finder does.
std::string candidateName(const std::string& name, int attempt) {
  if (attempt == 1) return name;
  const std::string ext = extension(name);
  const std::string stem = ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
  return stem + " " + std::to_string(attempt) + (ext.empty() ? "" : "." + ext);
}

constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryRandom = 6;  // the "XXXXXX" of mkostemp

// The file a path leads to through symbolic links (the path itself when it
// is none, or names nothing yet). Relative links are read from their folder.
Result<std::string> followLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) return target;
      return fail("cannot look at " + target);
    }
    if (!S_ISLNK(st.st_mode)) return target;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return fail("cannot read the link " + target);
    link.resize(static_cast<std::size_t>(n));
    target = link.starts_with('/') ? link : join(parentPath(target), link);
  }
  return fail("cannot follow " + path, ELOOP);
}

// A new temporary file for `target`, created exclusively and locked for as
// long as it is open, so that a clean-up in another process leaves it alone.
int createTemporary(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + kTemporaryMark + std::string(kTemporaryRandom, 'X');
    Descriptor fd{::mkostemp(name.data(), O_CLOEXEC)};
    if (!fd.valid()) return -1;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      // A clean-up holds it, and removes it. A file system without locks
      // has no clean-up either: the file is used unlocked.
      if (errno == EWOULDBLOCK) continue;
    } else {
      // A clean-up may have taken the name between its creation and the lock.
      struct stat mine {
      }, named{};
      if (::fstat(fd.get(), &mine) != 0 || ::lstat(name.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
          mine.st_ino != named.st_ino) {
        continue;
      }
    }
    const int out = fd.get();
    fd.release();
    return out;
  }
  errno = EEXIST;
  return -1;
}

bool isTemporaryName(std::string_view entry, std::string_view targetName) {
  if (!entry.starts_with(targetName)) return false;
  entry.remove_prefix(targetName.size());
  // What writers before the unique names used.
  if (entry == ".tmp") return true;
  if (!entry.starts_with(kTemporaryMark)) return false;
  entry.remove_prefix(std::strlen(kTemporaryMark));
  return entry.size() == kTemporaryRandom && std::all_of(entry.begin(), entry.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

// Temporary files of killed writes would pile up for ever. Only regular files
// that no live writer holds locked are removed; anything else found at such
// a name is left where it is (new names never collide with it).
void removeLeftoverTemporaries(const std::string& target) {
  const std::string folder = parentPath(target);
  const std::string targetName = lastComponent(target);
  DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return;
  while (const dirent* item = ::readdir(directory)) {
    if (!isTemporaryName(item->d_name, targetName)) continue;
    const std::string path = join(folder, item->d_name);
    Descriptor fd{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat held {
    }, named{};
    if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(directory);
}

template <class Transfer>
Result<std::string> toFreeName(const std::string& path, const std::string& name, Transfer&& transfer) {
  for (int n = 1; n < 1000; ++n) {
    std::string candidate = n == 1 ? name : name + "-" + std::to_string(n);
    const Result<> moved = transfer(path, candidate);
    if (moved) return candidate;
    if (moved.error().code != EEXIST) return failure(moved.error());
  }
  return fail("no free name for a copy of " + path, EEXIST);
}

}  // namespace

bool exists(const std::string& path) {
  struct stat st {};
  return statPath(path, st);
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return statPath(path, st) && S_ISREG(st.st_mode);
}

bool isMissing(const std::string& path) {
  struct stat st {};
  if (statPath(path, st)) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

namespace {

enum class FolderMode : std::uint8_t { usual, privateToUser };

Result<> makeDirectories(const std::string& path, FolderMode kind) {
  if (path.empty()) return fail("cannot create a folder with an empty path", EINVAL);
  const mode_t mode = kind == FolderMode::privateToUser ? 0700 : 0755;
  const std::string target = trimTrailingSlashes(path);
  std::size_t pos = target.front() == '/' ? 1 : 0;
  for (;;) {
    pos = target.find('/', pos);
    const std::string prefix = target.substr(0, pos);
    if (!prefix.empty()) {
      if (::mkdir(prefix.c_str(), mode) == 0) {
        // mkdir(2) takes the umask off; a private folder is 0700 exactly. It
        // is never more open than that meanwhile.
        if (kind == FolderMode::privateToUser && ::chmod(prefix.c_str(), mode) != 0) {
          return fail("cannot set the mode of " + prefix);
        }
      } else {
        const int code = errno;
        if (code != EEXIST) return fail("cannot create " + prefix, code);
        if (!isDirectory(prefix)) return fail("not a folder: " + prefix, ENOTDIR);
      }
    }
    if (pos == std::string::npos) return {};
    ++pos;
  }
}

}  // namespace

Result<> createDirectories(const std::string& path) { return makeDirectories(path, FolderMode::usual); }

Result<> createPrivateDirectories(const std::string& path) { return makeDirectories(path, FolderMode::privateToUser); }

Result<std::string> createUniqueDirectory(const std::string& parent, std::string_view prefix) {
  std::string path = join(parent, prefix) + "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) return fail("cannot create a folder in " + parent);
  // mkdtemp(3) takes the umask off 0700; the folder is never more open
  // than that meanwhile.
  if (::chmod(path.c_str(), 0700) != 0) {
    const int code = errno;
    ::rmdir(path.c_str());
    return fail("cannot set the mode of " + path, code);
  }
  return path;
}

bool isMissing(const Error& error) { return error.code == ENOENT || error.code == ENOTDIR; }

Result<std::string> readFile(const std::string& path) {
  return readFile(path, std::numeric_limits<std::uint64_t>::max());
}

Result<std::string> readFile(const std::string& path, std::uint64_t maximumSize) {
  const auto failed = [&](int code, const char* why = nullptr) -> Result<std::string> {
    return failure("cannot read " + path + ": " + (why != nullptr ? why : std::strerror(code)), code);
  };
  const auto tooLarge = [&] {
    return failure("cannot read " + path + ": larger than " + std::to_string(maximumSize) + " bytes", EFBIG);
  };
  // Looked at before it is opened: opening a FIFO or a device can block or
  // act on the device.
  struct stat st {};
  if (!statPath(path, st)) return failed(errno);
  if (S_ISDIR(st.st_mode)) return failed(EISDIR);
  if (!S_ISREG(st.st_mode)) return failed(EINVAL, kNotRegular);
  if (static_cast<std::uint64_t>(st.st_size) > maximumSize) return tooLarge();
  // Something else may have taken its place since; never wait for it.
  Descriptor fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (!fd.valid()) return failed(errno);
  if (::fstat(fd.get(), &st) != 0) return failed(errno);
  if (!S_ISREG(st.st_mode))
    return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, S_ISDIR(st.st_mode) ? nullptr : kNotRegular);
  if (static_cast<std::uint64_t>(st.st_size) > maximumSize) return tooLarge();
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    // One byte past the limit is enough to tell that the file outgrew it.
    const std::uint64_t room = maximumSize - std::min<std::uint64_t>(maximumSize, out.size());
    const std::size_t want = room >= sizeof buffer ? sizeof buffer : static_cast<std::size_t>(room) + 1;
    const ssize_t n = ::read(fd.get(), buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) return out;
    if (static_cast<std::uint64_t>(n) > room) return tooLarge();
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

Result<> writeAtomically(const std::string& path, std::string_view data, mode_t mode, Flush flush) {
  const Result<std::string> followed = followLinks(path);
  if (!followed) return failure(followed.error());
  const std::string& target = *followed;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return fail("cannot replace " + target, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  removeLeftoverTemporaries(target);
  std::string temp;
  Descriptor fd{createTemporary(target, temp)};
  if (!fd.valid()) return fail("cannot create a temporary file beside " + target);
  // The umask has trimmed the mode given to mkostemp.
  const bool written =
      ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), data) && (flush == Flush::none || ::fsync(fd.get()) == 0);
  const int code = errno;
  if (!written) {
    ::unlink(temp.c_str());
    return fail("cannot write " + temp, code);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temp.c_str());
    return fail("cannot rename " + temp + " to " + target, renameError);
  }
  // The temporary file's lock goes only now that its name is gone; the bytes
  // were flushed already, so closing cannot lose them.
  fd.reset();
  if (flush == Flush::toDisk) syncDirectory(parentPath(target));
  return {};
}

Result<std::string> moveToFreeName(const std::string& path, const std::string& name) {
  return toFreeName(path, name, moveItem);
}

Result<std::string> copyToFreeName(const std::string& path, const std::string& name) {
  return toFreeName(path, name, copyRegularFile);
}

Result<> copyFile(const std::string& from, const std::string& to) { return copyRegularFile(from, to); }

Result<> moveItem(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return fail("cannot move " + from);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int code = errno;
  if (code == EXDEV) {
    if (::lstat(to.c_str(), &st) == 0) return fail("cannot move " + from + " to " + to, EEXIST);
    return copyThenRemove(from, to);
  }
  if (code != EINVAL && code != ENOSYS) return fail("cannot move " + from + " to " + to, code);
  // File systems without RENAME_NOREPLACE: check, then rename.
  if (::lstat(to.c_str(), &st) == 0) return fail("cannot move " + from + " to " + to, EEXIST);
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  if (errno == EXDEV) return copyThenRemove(from, to);
  return fail("cannot move " + from + " to " + to);
}

Result<> replaceItem(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  if (errno != EXDEV) return fail("cannot replace " + to + " with " + from);
  // Across file systems: bring the item next to the target first, so the
  // replacement itself is still a single rename.
  const std::string staging = to + ".replacing";
  std::error_code ec;
  fs::remove_all(staging, ec);
  if (Result<> staged = copyThenRemove(from, staging); !staged) return staged;
  if (::rename(staging.c_str(), to.c_str()) != 0) {
    const int code = errno;
    return fail("cannot replace " + to + " with " + staging, code);
  }
  return {};
}

Result<> removeItem(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return fail("cannot remove " + path);
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return fail("cannot remove " + path, ec.value());
  return {};
}

Result<std::string> moveToTrash(const std::string& path, const std::string& trash) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return fail("cannot move " + path + " to the Trash");
  // The item moves by the path as given (resolving ".." lexically could name
  // another item when a link is involved); the record keeps it absolute.
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (std::find(absolute.begin(), absolute.end(), fs::path("..")) == absolute.end()) {
    absolute = absolute.lexically_normal();  // only drops "." and doubled slashes
  }
  const std::string original = trimTrailingSlashes(absolute.string());
  const std::string name = lastComponent(original);
  if (ec || name.empty() || name == "/" || name == "." || name == "..") {
    return fail("cannot move " + path + " to the Trash", EINVAL);
  }
  if (trash.empty()) return fail("cannot move " + path + " to the Trash: no trash folder", EINVAL);
  const std::string filesDir = join(trash, "files");
  const std::string infoDir = join(trash, "info");
  for (const std::string& folder : {filesDir, infoDir}) {
    if (Result<> made = createPrivateDirectories(folder); !made) return failure(made.error());
  }

  const std::string info =
      "[Trash Info]\nPath=" + percentEncodedPath(original) + "\nDeletionDate=" + localTimestamp() + "\n";
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string candidate = candidateName(name, attempt);
    const std::string infoPath = join(infoDir, candidate + ".trashinfo");
    const std::string destination = join(filesDir, candidate);
    // The .trashinfo file, created exclusively, is what reserves a name.
    Descriptor fd{::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return fail("cannot create " + infoPath);
    }
    const bool written = writeAll(fd.get(), info);
    if (!fd.close() || !written) {
      const int code = errno;
      ::unlink(infoPath.c_str());
      return fail("cannot write " + infoPath, code);
    }
    if (::lstat(destination.c_str(), &st) == 0) {
      // A leftover without its .trashinfo: keep the reservation out of the way.
      ::unlink(infoPath.c_str());
      continue;
    }
    if (Result<> moved = moveItem(original, destination); !moved) {
      ::unlink(infoPath.c_str());
      return failure(moved.error());
    }
    return destination;
  }
  return fail("no free name in the Trash for " + name, EEXIST);
}

namespace {

Result<> copyTreeItem(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return fail("cannot copy " + from);
  if (S_ISLNK(st.st_mode)) {
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return fail("cannot read link " + from);
    target.resize(static_cast<std::size_t>(length));
    if (::symlink(target.c_str(), to.c_str()) != 0) return fail("cannot create link " + to);
    return {};
  }
  if (S_ISREG(st.st_mode)) return copyRegularFile(from, to);
  if (!S_ISDIR(st.st_mode)) return fail("cannot copy " + from + ", neither file, folder nor link", ENOTSUP);

  // Filled while open to us, given its own mode once full, so that a
  // read-only folder can still be copied.
  if (::mkdir(to.c_str(), 0700) != 0) return fail("cannot create " + to);
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (Result<> copied = copyTreeItem(join(from, name), join(to, name)); !copied) return copied;
  }
  if (ec) return fail("cannot list " + from, ec.value());
  if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return fail("cannot set the mode of " + to);
  return {};
}

}  // namespace

Result<> copyTree(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return fail("cannot copy " + from);
  if (!S_ISDIR(st.st_mode)) return fail("cannot copy " + from + ", not a folder", ENOTDIR);
  if (::lstat(to.c_str(), &st) == 0) return fail("cannot copy " + from + " to " + to, EEXIST);
  Result<> copied = copyTreeItem(from, to);
  if (!copied) {
    std::error_code ec;
    fs::remove_all(to, ec);
  }
  return copied;
}

Result<> replaceDirectory(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return fail("cannot replace " + to + " with " + from);
  if (!S_ISDIR(st.st_mode)) return fail("cannot replace " + to + " with " + from + ", not a folder", ENOTDIR);
  if (::lstat(to.c_str(), &st) != 0) {
    if (errno == ENOENT) return moveItem(from, to);
    return fail("cannot replace " + to);
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    // `from` now names what `to` held. The new folder is in place already;
    // what stays of the old one is only clutter.
    (void)removeItem(from);
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) return fail("cannot replace " + to + " with " + from);
  // File systems that cannot exchange: set the old one aside first.
  const std::string aside = to + ".replaced-" + std::to_string(::getpid());
  std::error_code ec;
  fs::remove_all(aside, ec);
  if (::rename(to.c_str(), aside.c_str()) != 0) return fail("cannot replace " + to);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int code = errno;
    ::rename(aside.c_str(), to.c_str());
    return fail("cannot replace " + to + " with " + from, code);
  }
  fs::remove_all(aside, ec);
  return {};
}

std::optional<mode_t> permissions(const std::string& path) {
  struct stat st {};
  if (!statPath(path, st)) return std::nullopt;
  return st.st_mode & 07777;
}

std::optional<double> modificationTime(const std::string& path) {
  struct stat st {};
  if (!statPath(path, st)) return std::nullopt;
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  struct stat st {};
  if (!statPath(path, st)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::string join(std::string_view base, std::string_view component) {
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  if (base.empty()) return std::string(component);
  if (component.empty()) return std::string(base);
  std::string out(base);
  if (out.back() != '/') out += '/';
  out += component;
  return out;
}

std::string lastComponent(std::string_view path) {
  const std::string trimmed = trimTrailingSlashes(path);
  if (trimmed == "/") return trimmed;
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string parentPath(std::string_view path) {
  const std::string trimmed = trimTrailingSlashes(path);
  if (trimmed == "/") return trimmed;
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return trimTrailingSlashes(std::string_view(trimmed).substr(0, slash));
}

std::string extension(std::string_view path) {
  const std::string name = lastComponent(path);
  const std::size_t dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "";
  return name.substr(dot + 1);
}

std::string removingExtension(std::string_view path) {
  const std::string trimmed = trimTrailingSlashes(path);
  const std::string ext = extension(trimmed);
  if (ext.empty()) return trimmed;
  return trimmed.substr(0, trimmed.size() - ext.size() - 1);
}

}  // namespace platform::files
