#include "Platform/Foundation/Defaults.h"

#include "Platform/Foundation/AdvisoryLock.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PreferencesWatch.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>

namespace platform {

namespace {

const Logger& defaultsLog() {
  static const Logger log{"net.pommelfield.pommelbox", "Defaults"};
  return log;
}

// Process-wide registry: one object per domain file while anyone holds it,
// so every part of the process shares stored values and registrations.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<DefaultsDomain>> domains;  // by file path
};

Registry& registry() {
  static Registry* instance = new Registry;  // outlives every static destructor
  return *instance;
}

std::string domainFile(const std::string& name, const std::string& folder) {
  return files::join(folder, name + ".json");
}

// Whether a value can be stored at a key of a domain file so that readers
// get it back: no non-finite real and no date without a text form (JSON has
// neither), and no deeper nesting than a reader reads. The file's dictionary
// is the first level of the JSON form; every array, dictionary, data and
// date (both written as objects) inside it is one more. A value that a
// reader refuses would make the whole domain unreadable.
bool isStorable(const PlistValue& value) {
  std::vector<std::pair<const PlistValue*, int>> pending{{&value, 2}};  // with the level its JSON form opens
  while (!pending.empty()) {
    const auto [v, level] = pending.back();
    pending.pop_back();
    switch (v->kind()) {
      case PlistValue::Kind::real:
        if (!std::isfinite(*v->realValue())) return false;
        break;
      case PlistValue::Kind::date:
        if (level > PlistValue::maximumDepth || !PlistValue::isRepresentable(*v->dateValue())) return false;
        break;
      case PlistValue::Kind::data:
        if (level > PlistValue::maximumDepth) return false;
        break;
      case PlistValue::Kind::array:
        if (level > PlistValue::maximumDepth) return false;
        for (const PlistValue& e : *v->array()) pending.emplace_back(&e, level + 1);
        break;
      case PlistValue::Kind::dictionary:
        if (level > PlistValue::maximumDepth) return false;
        for (const auto& [k, e] : *v->dictionary()) pending.emplace_back(&e, level + 1);
        break;
      default: break;
    }
  }
  return true;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// A whole text as a number; none when anything but the number is in it.
std::optional<double> parseNumber(std::string_view text) {
  const std::string t = trimmed(text);
  if (t.empty()) return std::nullopt;
  const char* begin = t.data();
  if (*begin == '+') ++begin;
  double value = 0;
  const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::int64_t clampToInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Writers of every domain serialise on the preferences folder. A process
// that holds the lock and stops must not hang every other writer: after
// this long the write fails instead.
constexpr double kLockWait = 2.0;

}  // namespace

DefaultsDomain::DefaultsDomain(Token, std::string name, Storage storage, std::string path)
    : name_(std::move(name)), storage_(storage), path_(std::move(path)) {}

DefaultsDomain::~DefaultsDomain() = default;

bool DefaultsDomain::isValidName(std::string_view name) {
  return !name.empty() && name.size() <= 250 && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::shared_ptr<DefaultsDomain> DefaultsDomain::shared(const std::string& name, const std::string& folder) {
  if (!isValidName(name)) return nullptr;
  const std::string path = domainFile(name, folder);
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::weak_ptr<DefaultsDomain>& slot = r.domains[path];
  if (auto existing = slot.lock()) return existing;
  // Drop entries whose domains are gone so the map cannot grow without bound.
  std::erase_if(r.domains, [&path](const auto& entry) { return entry.first != path && entry.second.expired(); });
  auto domain = std::make_shared<DefaultsDomain>(Token{}, name, Storage::persistent, path);
  slot = domain;
  return domain;
}

std::shared_ptr<DefaultsDomain> DefaultsDomain::suite(const std::string& name, const std::string& folder) {
  return shared(name, folder);
}

std::shared_ptr<DefaultsDomain> DefaultsDomain::ephemeral(const std::string& name) {
  return std::make_shared<DefaultsDomain>(Token{}, name, Storage::ephemeral, std::string());
}

std::shared_ptr<DefaultsDomain> DefaultsDomain::ephemeral(const DefaultsDomain& seed, const std::string& name) {
  auto domain = ephemeral(name);
  std::lock_guard lock(seed.mutex_);
  seed.refreshLocked();
  domain->stored_ = seed.stored_;
  domain->registered_ = seed.registered_;
  return domain;
}

std::shared_ptr<DefaultsDomain> DefaultsDomain::foreign(const std::string& name, const std::string& folder) {
  if (!isValidName(name)) return nullptr;
  return std::make_shared<DefaultsDomain>(Token{}, name, Storage::foreign, domainFile(name, folder));
}

DefaultsDomain::FileState DefaultsDomain::fileStateOf(const std::string& path) {
  FileState state;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return state;
  state.present = true;
  state.regular = S_ISREG(st.st_mode);
  state.device = st.st_dev;
  state.inode = st.st_ino;
  state.size = st.st_size;
  state.mtimeNanoseconds = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  state.ctimeNanoseconds = std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
  return state;
}

// File times have a coarse granularity, and a rewritten file may get the
// inode of the one it replaced: a file changed so recently that a second
// write could share its times is compared by content until it has aged.
bool DefaultsDomain::isRacy(const FileState& state) {
  if (!state.present) return false;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t nowNanoseconds = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  const std::int64_t changed = std::max(state.mtimeNanoseconds, state.ctimeNanoseconds);
  return nowNanoseconds - changed < 2'000'000'000;
}

void DefaultsDomain::refreshLocked(const AdvisoryLock* folderLock) const {
  if (storage_ == Storage::ephemeral) return;
  PreferencesWatch& watch = PreferencesWatch::shared();
  FileState now = fileStateOf(path_);
  if (now == seen_) {
    if (!now.present) return;
    if (stamp_) {
      if (watch.stamp(path_) == stamp_) return;
    } else if (!racy_) {
      return;
    }
  }

  // Watched from before the read: a change made while it reads shows next time.
  const std::optional<PreferencesWatch::Stamp> stamp = now.present ? watch.watch(path_) : std::nullopt;
  std::optional<std::string> text;
  bool oversized = now.regular && static_cast<std::uint64_t>(now.size) > maximumFileSize;
  if (now.present && !oversized) {
    Result<std::string> read = files::readFile(path_, maximumFileSize);
    if (read) {
      text = std::move(*read);
    } else if (read.error().code == EFBIG) {
      oversized = true;  // it grew after the look
    } else if (files::isMissing(read.error())) {
      now = FileState{};  // gone since the look
    } else {
      // Not damage: a read that failed (no free descriptor, no permission,
      // not a regular file) says nothing of the content. The values last
      // read stay, every access tries again, and writes are refused until a
      // read succeeds, so the file is neither set aside nor replaced.
      if (now != seen_ || raw_ || oversized_)
        defaultsLog().error("cannot read defaults domain {}: {}", {pub(name_), pub(read.error().message)});
      seen_ = now;
      stamp_.reset();
      raw_.reset();
      oversized_ = false;
      racy_ = true;
      damaged_ = false;
      return;
    }
  }
  if (now == seen_ && (oversized ? oversized_ : text == raw_)) {
    stamp_ = stamp;
    racy_ = isRacy(now);
    return;
  }
  seen_ = now;
  stamp_ = stamp;
  racy_ = isRacy(now);
  raw_ = std::move(text);
  oversized_ = oversized;
  stored_.clear();
  damaged_ = false;
  if (!now.present) return;
  if (oversized) {
    refuseFileLocked("is larger than the " + std::to_string(maximumFileSize) + " bytes a defaults file may hold",
                     folderLock);
    return;
  }
  Result<PlistValue> decoded = PlistValue::readJSON(*raw_);
  if (decoded && decoded->dictionary() != nullptr) {
    stored_ = std::move(*decoded->dictionary());
    return;
  }
  refuseFileLocked(decoded ? "holds no dictionary" : "does not decode: " + decoded.error().message, folderLock);
}

void DefaultsDomain::refuseFileLocked(const std::string& reason, const AdvisoryLock* folderLock) const {
  damaged_ = true;
  if (storage_ == Storage::foreign) {
    defaultsLog().error("the file of defaults domain {} {}; it reads as empty", {pub(name_), pub(reason)});
    return;
  }
  const auto unmoved = [&](const std::string& why) {
    defaultsLog().error(
        "the file of defaults domain {} {}; it reads as empty and stays in place until the first "
        "write: {}",
        {pub(name_), pub(reason), pub(why)});
  };
  std::optional<Result<AdvisoryLock>> ownLock;
  if (folderLock == nullptr) {
    ownLock = AdvisoryLock::acquire(files::parentPath(path_), {.timeout = kLockWait});
    if (!*ownLock) return unmoved(ownLock->error().message);
  }
  // Under the lock none of our writers can replace it; a file that changed
  // since it was examined is looked at anew on the next access.
  bool same = fileStateOf(path_) == seen_;
  if (same && !oversized_) {
    const Result<std::string> again = files::readFile(path_, maximumFileSize);
    same = again && *again == *raw_;
  }
  if (!same) {
    seen_ = FileState{};
    stamp_.reset();
    raw_.reset();
    oversized_ = false;
    damaged_ = false;
    return;
  }
  const Result<std::string> aside = files::moveToFreeName(path_, path_ + ".bak-" + std::to_string(std::time(nullptr)));
  if (!aside) return unmoved(aside.error().message);
  defaultsLog().error("the file of defaults domain {} {}; moved it aside to {}, the domain starts from its defaults",
                      {pub(name_), pub(reason), pub(*aside)});
  damaged_ = false;
  seen_ = fileStateOf(path_);
  stamp_.reset();
  raw_.reset();
  oversized_ = false;
  racy_ = isRacy(seen_);
}

std::optional<PlistValue> DefaultsDomain::lookupLocked(const std::string& key) const {
  refreshLocked();
  if (auto it = stored_.find(key); it != stored_.end()) return it->second;
  if (auto it = registered_.find(key); it != registered_.end()) return it->second;
  return std::nullopt;
}

std::optional<PlistValue> DefaultsDomain::lookup(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return lookupLocked(key);
}

bool DefaultsDomain::changeLocked(const std::string& key, std::optional<PlistValue> value) {
  if (storage_ == Storage::foreign) return false;
  if (storage_ == Storage::ephemeral) {
    if (value) {
      stored_.insert_or_assign(key, std::move(*value));
    } else {
      stored_.erase(key);
    }
    return true;
  }

  const std::string folder = files::parentPath(path_);
  if (const Result<> made = files::createPrivateDirectories(folder); !made) {
    defaultsLog().error("cannot write defaults domain {}: {}", {pub(name_), pub(made.error().message)});
    return false;
  }
  const Result<AdvisoryLock> lock = AdvisoryLock::acquire(folder, {.timeout = kLockWait});
  if (!lock) {
    defaultsLog().error("cannot write defaults domain {}: {}", {pub(name_), pub(lock.error().message)});
    return false;
  }
  // Another process may have written since our last look; build on its state.
  refreshLocked(&*lock);
  if (seen_.present && !raw_ && !damaged_) return false;  // the file could not be read
  const auto current = stored_.find(key);
  if (value ? (current != stored_.end() && current->second == *value) : current == stored_.end()) return true;

  if (damaged_) {
    const Result<std::string> aside =
        files::moveToFreeName(path_, path_ + ".bak-" + std::to_string(std::time(nullptr)));
    if (!aside) {
      defaultsLog().error("cannot move the unreadable defaults file aside: {}", {pub(aside.error().message)});
      return false;
    }
    defaultsLog().notice("moved the unreadable defaults file aside to {}", {pub(*aside)});
    damaged_ = false;
  }

  PlistValue::Dictionary next = stored_;
  if (value) {
    next.insert_or_assign(key, std::move(*value));
  } else {
    next.erase(key);
  }
  std::string json = PlistValue(next).toJSON(true);
  if (json.size() > maximumFileSize) {
    defaultsLog().error(
        "not storing {} in defaults domain {}: the file would be larger than the {} bytes a reader "
        "reads",
        {pub(key), pub(name_), pub(maximumFileSize)});
    return false;
  }
  PreferencesWatch& watch = PreferencesWatch::shared();
  const std::optional<PreferencesWatch::Stamp> before = watch.watch(path_);
  if (const Result<> written = files::writeAtomically(path_, json, 0600); !written) {
    defaultsLog().error("cannot write defaults domain {}: {}", {pub(name_), pub(written.error().message)});
    return false;
  }
  stored_ = std::move(next);
  // Under the lock nobody else can have replaced the file since our rename,
  // so what stat sees now is our own write. The watch tells it by the one
  // rename it saw; anything more, and the next access reads the file again.
  seen_ = fileStateOf(path_);
  raw_ = std::move(json);
  oversized_ = false;
  racy_ = isRacy(seen_);
  stamp_ = before;
  if (const std::optional<PreferencesWatch::Stamp> after = before ? watch.stamp(path_) : std::nullopt;
      after && PreferencesWatch::isOneReplacement(*before, *after)) {
    stamp_ = after;
  }
  return true;
}

std::optional<PlistValue> DefaultsDomain::object(const std::string& key) const { return lookup(key); }

std::optional<bool> DefaultsDomain::boolOnly(const std::string& key) const {
  const auto v = lookup(key);
  return v ? v->boolValue() : std::nullopt;
}

std::optional<std::int64_t> DefaultsDomain::integerOnly(const std::string& key) const {
  const auto v = lookup(key);
  return v ? v->integerValue() : std::nullopt;
}

std::optional<double> DefaultsDomain::number(const std::string& key) const {
  const auto v = lookup(key);
  return v ? v->numberValue() : std::nullopt;
}

std::optional<std::string> DefaultsDomain::string(const std::string& key) const {
  const auto v = lookup(key);
  if (!v || v->text() == nullptr) return std::nullopt;
  return *v->text();
}

std::optional<std::string> DefaultsDomain::stringOrNumberAsText(const std::string& key) const {
  const auto v = lookup(key);
  return v ? textOf(*v) : std::nullopt;
}

std::optional<std::string> DefaultsDomain::textOf(const PlistValue& value) {
  if (const std::string* text = value.text()) return *text;
  if (const auto i = value.integerValue()) return std::to_string(*i);
  if (const auto r = value.realValue()) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *r);
    if (ec == std::errc()) return std::string(buffer, end);
  }
  return std::nullopt;
}

bool DefaultsDomain::boolean(const std::string& key) const {
  const auto v = lookup(key);
  return v && booleanOf(*v);
}

bool DefaultsDomain::booleanOf(const PlistValue& value) {
  if (const auto b = value.boolValue()) return *b;
  if (const auto n = value.numberValue()) return *n != 0;
  if (const std::string* text = value.text()) {
    const std::string t = trimmed(*text);
    if (equalsIgnoringCase(t, "yes") || equalsIgnoringCase(t, "true")) return true;
    const auto n = parseNumber(t);
    return n && *n != 0;
  }
  return false;
}

std::int64_t DefaultsDomain::integer(const std::string& key) const {
  const auto v = lookup(key);
  return v ? integerOf(*v) : 0;
}

std::int64_t DefaultsDomain::integerOf(const PlistValue& value) {
  if (const auto i = value.integerValue()) return *i;
  if (const auto r = value.realValue()) return clampToInteger(*r);
  if (const auto b = value.boolValue()) return *b ? 1 : 0;
  if (const std::string* text = value.text()) {
    const std::string t = trimmed(*text);
    std::int64_t i = 0;
    const char* begin = t.data() + (t.starts_with('+') ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), i);
    if (ec == std::errc() && end == t.data() + t.size()) return i;
    if (const auto n = parseNumber(t)) return clampToInteger(*n);
  }
  return 0;
}

double DefaultsDomain::real(const std::string& key) const {
  const auto v = lookup(key);
  if (!v) return 0;
  if (const auto n = v->numberValue()) return *n;
  if (const auto b = v->boolValue()) return *b ? 1 : 0;
  if (const std::string* text = v->text()) return parseNumber(*text).value_or(0);
  return 0;
}

bool DefaultsDomain::set(const std::string& key, PlistValue value) {
  if (!isStorable(value)) {
    defaultsLog().error("not storing {} in defaults domain {}: a non-finite number or nesting deeper than {} levels",
                        {pub(key), pub(name_), pub(PlistValue::maximumDepth)});
    return false;
  }
  std::lock_guard lock(mutex_);
  return changeLocked(key, std::move(value));
}

bool DefaultsDomain::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  return changeLocked(key, std::nullopt);
}

void DefaultsDomain::registerDefaults(const PlistValue::Dictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

std::vector<std::string> DefaultsDomain::keys() const {
  std::lock_guard lock(mutex_);
  refreshLocked();
  std::vector<std::string> out;
  out.reserve(stored_.size());
  for (const auto& [key, value] : stored_) out.push_back(key);
  return out;
}

PlistValue::Dictionary DefaultsDomain::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  refreshLocked();
  PlistValue::Dictionary out = registered_;
  for (const auto& [key, value] : stored_) out.insert_or_assign(key, value);
  return out;
}

}  // namespace platform
