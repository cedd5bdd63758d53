/*
 * Keeps the input sources, their enabled flags and the current source in a cache of Source
 * records, either only in memory or mirrored in a JSON session file shared between processes.
 * Reads go through refresh, which parses the file again only when its bytes differ from the last
 * ones seen. Every change goes through modify, which takes the session lock, reads the file again,
 * applies the change, writes the file and then calls announce. announce compares a snapshot of the
 * enabled serials and the current serial with the last one announced, and posts only the names
 * that differ. Delayed selections wait in a run-loop timer held in pendingSelect_, and the Control
 * methods set the latencies, refusals and bundles that select and registerBundle consult.
 */
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PrivateFolder.h"

namespace platform {

namespace {

// A function-local static: the logger is made on first use and shared by every caller.
const Logger& inputSourcesLog() {
  static const Logger log{"net.pommelfield.pommelbox", "InputSources"};
  return log;
}

// The session's advisory lock, held while a writer reads, changes and
// replaces the session file. None when the lock file cannot be made, or
// when another holder keeps the lock past the wait (a stopped process must
// not hang every program's input sources): the writer then goes on
// unlocked, and says so the first time (`warned`).
std::optional<AdvisoryLock> lockSession(const std::string& file, const AdvisoryLockWait& wait, bool& warned) {
  const std::string path = file + ".lck";
  // The descriptor only makes sure the lock file exists, created with mode 0600; it is closed at
  // once and acquire is given the path. When it cannot be opened, the writer goes on unlocked
  // without any log line.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  Result<AdvisoryLock> lock = AdvisoryLock::acquire(path, wait);
  if (lock) return std::move(*lock);
  // Neither the path nor the error, which holds it: it names the user.
  if (!std::exchange(warned, true)) {
    inputSourcesLog().error("input-source session lock not had within {} s: going on unlocked", {pub(wait.timeout)});
  }
  return std::nullopt;
}

// Answers the text under key, or none when the key is missing or its value is not text, so callers
// can supply a default.
std::optional<std::string> textOf(const PlistValue::Dictionary& d, const char* key) {
  const auto it = d.find(key);
  if (it == d.end() || it->second.text() == nullptr) return std::nullopt;
  return *it->second.text();
}

// The sources a bundle's property list declares, as installed properties.
std::vector<PlistValue::Dictionary> sourcesDeclaredBy(const std::string& bundlePath) {
  std::vector<PlistValue::Dictionary> out;
  const auto info = bundle::infoDictionary(bundlePath);
  if (!info) return out;
  // No bundle, no such key, or a value that is not an array each give an empty list, which
  // registerBundle turns into -50.
  const auto declared = info->find(InputSourceRegistry::bundleSourcesKey);
  if (declared == info->end() || declared->second.array() == nullptr) return out;
  for (const PlistValue& entry : *declared->second.array()) {
    const PlistValue::Dictionary* d = entry.dictionary();
    // Entries that are not dictionaries, or whose id is missing, not text or empty, are skipped.
    if (d == nullptr) continue;
    const auto id = textOf(*d, InputSourceRegistry::propertyID);
    if (!id || id->empty()) continue;
    PlistValue::Array languages;
    // Only the text members of Languages are kept; a value that is not an array leaves the list
    // empty.
    if (const auto it = d->find(InputSourceRegistry::propertyLanguages); it != d->end() && it->second.array()) {
      for (const PlistValue& l : *it->second.array()) {
        if (l.text() != nullptr) languages.emplace_back(*l.text());
      }
    }
    // Absent fields get defaults: the name falls back to the id and the type to an input method
    // without modes; every declared source is marked select-capable and a keyboard source.
    // Example: {InputSourceID: "x"} installs name "x", that type and languages [].
    out.push_back(
        {{InputSourceRegistry::propertyID, *id},
         {InputSourceRegistry::propertyLocalizedName,
          textOf(*d, InputSourceRegistry::propertyLocalizedName).value_or(*id)},
         {InputSourceRegistry::propertyType,
          textOf(*d, InputSourceRegistry::propertyType).value_or(InputSourceRegistry::typeKeyboardInputMethod)},
         {InputSourceRegistry::propertyLanguages, std::move(languages)},
         {InputSourceRegistry::propertySelectCapable, true},
         {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}});
  }
  return out;
}

}  // namespace

// Exists only for a registry whose session folder was usable; a null shared_ is how the other
// methods recognise the in-memory mode.
struct InputSourceRegistry::Shared {
  std::string file;
  std::shared_ptr<DistributedNotificationCenter> notifications;
  // The file's bytes as last read or written.
  std::optional<std::string> raw;
  std::vector<Subscription> subscriptions;
  AdvisoryLockWait lockWait;
  bool warnedUnlocked = false;  // logged once per registry
};

// Without a session, shared_ stays null, so refresh reads nothing and modify only applies the
// change and announces.
InputSourceRegistry::InputSourceRegistry(WeakRunLoop loop) : loop_(loop), control_(std::make_unique<Control>(*this)) {}

InputSourceRegistry::InputSourceRegistry(WeakRunLoop loop, Session session)
    : loop_(loop), control_(std::make_unique<Control>(*this)) {
  // Each initial source gets a fresh serial and is enabled, and the first becomes current.
  // Example: two sources get handles 1 and 2, with 1 current.
  const auto startAfresh = [&] {
    for (auto& properties : session.initialSources) {
      sources_.push_back({InputSourceHandle{nextSerial_++}, std::move(properties), true});
    }
    if (!sources_.empty()) current_ = sources_.front().handle;
  };
  // Another user who controls the folder could read the user's sources
  // there, or hand them sources of theirs.
  if (auto ready = preparePrivateFolder(files::parentPath(session.file)); !ready) {
    inputSourcesLog().error("input sources stay in this program: {}", {pub(ready.error().reason)});
    startAfresh();
    // The snapshot counts the initial sources as already announced, so the first change posts only
    // what differs from them.
    announced_ = snapshot();
    return;
  }
  shared_ = std::make_unique<Shared>();
  shared_->file = std::move(session.file);
  shared_->notifications = std::move(session.notifications);
  shared_->lockWait = std::move(session.lockWait);
  {
    // The lock is held from the read through the write, so a second process starting at the same
    // time reads the first one's file instead of writing its own initial sources.
    const auto lock = lockSession(shared_->file, shared_->lockWait, shared_->warnedUnlocked);
    if (!readSession()) {
      // A new session (or a file nobody can read any more): start afresh.
      startAfresh();
      // A file that exists but is damaged is also replaced here by the initial sources.
      writeSession();
    }
  }
  announced_ = snapshot();
  if (shared_->notifications) {
    // These observers post only on the local centre through announce, not through modify, so a
    // change heard from another process is not sent back out. Hearing this process's own post
    // finds the file bytes unchanged and nothing new to announce.
    for (const char* name : {selectedSourceChangedNotification, enabledSourcesChangedNotification}) {
      shared_->subscriptions.push_back(
          shared_->notifications->addObserver(name, std::nullopt, [this](const DistributedNotification&) {
            refresh();
            announce();
          }));
    }
  }
}

InputSourceRegistry::~InputSourceRegistry() {
  // The timer's callback captures this, so the timer is invalidated before the registry goes away.
  if (pendingSelect_) pendingSelect_->invalidate();
}

InputSourceRegistry::Source* InputSourceRegistry::find(InputSourceHandle handle) {
  for (Source& s : sources_) {
    if (s.handle == handle) return &s;
  }
  return nullptr;
}

const InputSourceRegistry::Source* InputSourceRegistry::find(InputSourceHandle handle) const {
  // The non-const find changes nothing, so casting away const here only shares the loop.
  return const_cast<InputSourceRegistry*>(this)->find(handle);
}

std::string InputSourceRegistry::idOf(const Source& source) const {
  // A source without a text id reads as the empty string, which readSession never uses to match
  // handles.
  return textOf(source.properties, propertyID).value_or("");
}

InputSourceRegistry::Source* InputSourceRegistry::findID(const std::string& id) {
  for (Source& s : sources_) {
    if (idOf(s) == id) return &s;
  }
  return nullptr;
}

template <class Change>
void InputSourceRegistry::modify(Change&& change) {
  if (shared_) {
    // The lock lives only in this branch, so it is released before announce runs. The result of
    // readSession is not checked: when the file cannot be read, the change applies to the cache as
    // it stands and writeSession replaces the file with it.
    const auto lock = lockSession(shared_->file, shared_->lockWait, shared_->warnedUnlocked);
    readSession();
    change();
    writeSession();
  } else {
    change();
  }
  // Observers run with the lock released: they may change sources again.
  const auto posted = announce();
  if (shared_ && shared_->notifications) {
    // Only the names that announce found changed go to other processes; a change that leaves the
    // enabled serials and the current serial as they were posts nothing.
    for (const char* name : posted) shared_->notifications->post(name);
  }
}

void InputSourceRegistry::refresh() const {
  if (shared_) readSession();
}

bool InputSourceRegistry::readSession() const {
  const Result<std::string> bytes = files::readFile(shared_->file);
  if (!bytes) return false;
  // An empty optional never equals the bytes, so the first read always parses. Equal bytes mean
  // the cache is current, and handles stay as they are.
  if (*bytes == shared_->raw) return true;
  const auto value = PlistValue::fromJSON(*bytes);
  const PlistValue* list = value ? value->member("sources") : nullptr;
  // A file that is not JSON, or that lacks a sources array, is logged and reported as false, and
  // the cache is kept untouched.
  if (list == nullptr || list->array() == nullptr) {
    inputSourcesLog().error("input-source session file {} is damaged", {pub(shared_->file)});
    return false;
  }
  std::vector<Source> next;
  for (const PlistValue& entry : *list->array()) {
    const PlistValue* properties = entry.member("properties");
    const PlistValue* enabled = entry.member("enabled");
    // Entries without a properties dictionary are dropped; enabled counts only when it is present
    // and boolean true.
    if (properties == nullptr || properties->dictionary() == nullptr) continue;
    Source s{{}, *properties->dictionary(), enabled != nullptr && enabled->boolValue() == true};
    // A source keeps its handle across re-reads as long as it keeps its id.
    const std::string id = idOf(s);
    // Sources with an empty id never match, so each read of changed bytes gives them new serials.
    // Example: enabled serials [1, 2], where source 2 has no id, become something like [1, 5], and
    // announce then posts the enabled-changed name.
    const auto same = std::find_if(sources_.begin(), sources_.end(),
                                   [&](const Source& old) { return !id.empty() && idOf(old) == id; });
    s.handle = same != sources_.end() ? same->handle : InputSourceHandle{nextSerial_++};
    next.push_back(std::move(s));
  }
  sources_ = std::move(next);
  // current_ is rebuilt from the file's id. An id that no source has leaves nothing current, and
  // when several sources share the id the last one wins.
  current_.reset();
  if (const PlistValue* current = value->member("current"); current != nullptr && current->text() != nullptr) {
    for (const Source& s : sources_) {
      if (idOf(s) == *current->text()) current_ = s.handle;
    }
  }
  shared_->raw = *bytes;
  return true;
}

void InputSourceRegistry::writeSession() {
  PlistValue::Array list;
  for (const Source& s : sources_) {
    list.emplace_back(PlistValue::Dictionary{{"properties", s.properties}, {"enabled", s.enabled}});
  }
  PlistValue::Dictionary root{{"version", 1}, {"sources", std::move(list)}};
  // The current source is stored by id, not by serial, because serials belong to one process. A
  // current handle whose source is gone writes no current key.
  if (const Source* current = current_ ? find(*current_) : nullptr) root.emplace("current", idOf(*current));
  std::string json = PlistValue(std::move(root)).toJSON(true);
  // On failure, raw keeps its earlier bytes while the cache keeps the change.
  if (const Result<> written = files::writeAtomically(shared_->file, json, 0600); !written) {
    inputSourcesLog().error("cannot write the input-source session: {}", {pub(written.error().message)});
    return;
  }
  shared_->raw = std::move(json);
}

InputSourceRegistry::Announced InputSourceRegistry::snapshot() const {
  Announced now;
  for (const Source& s : sources_) {
    // Serials of the enabled sources in installation order, so reordering the same sources also
    // counts as a change.
    if (s.enabled) now.enabled.push_back(s.handle.serial);
  }
  if (current_) now.current = current_->serial;
  return now;
}

std::vector<const char*> InputSourceRegistry::announce() {
  const Announced now = snapshot();
  std::vector<const char*> posted;
  // Example: enabling a third source turns [1, 2] into [1, 2, 3] and posts only the
  // enabled-changed name.
  if (now.enabled != announced_.enabled) posted.push_back(enabledSourcesChangedNotification);
  if (now.current != announced_.current) posted.push_back(selectedSourceChangedNotification);
  // announced_ is updated before posting, so an observer that changes sources again is compared
  // with this state, not the older one.
  announced_ = now;
  for (const char* name : posted) center_.post(name);
  return posted;
}

std::optional<std::vector<InputSourceHandle>> InputSourceRegistry::list(const Filter& filter,
                                                                        bool includeAllInstalled) const {
  // Checked before refresh, so an unavailable list reads nothing from the file.
  if (listUnavailable_) return std::nullopt;
  refresh();
  std::vector<InputSourceHandle> result;
  for (const Source& s : sources_) {
    if (!includeAllInstalled && !s.enabled) continue;
    if (filter.id && idOf(s) != *filter.id) continue;
    // All given filters must match. A category filter never matches a source whose category is
    // missing or not text.
    if (filter.category && textOf(s.properties, propertyCategory) != *filter.category) continue;
    result.push_back(s.handle);
  }
  return result;
}

std::optional<PlistValue> InputSourceRegistry::property(InputSourceHandle source, const std::string& name) const {
  refresh();
  const Source* s = find(source);
  if (s == nullptr) return std::nullopt;
  const auto it = s->properties.find(name);
  if (it == s->properties.end()) return std::nullopt;
  return it->second;
}

std::optional<InputSourceHandle> InputSourceRegistry::currentKeyboardSource() const {
  refresh();
  return current_;
}

std::int32_t InputSourceRegistry::select(InputSourceHandle handle) {
  // Counted before any check, so refused and invalid requests are counted too.
  ++selectRequests_;
  refresh();
  Source* s = find(handle);
  if (s == nullptr) return statusParameterError;
  const auto capable = s->properties.find(propertySelectCapable);
  // IsSelectCapable must be present and boolean true; a missing or non-boolean value gives -50,
  // even for an enabled source.
  if (capable == s->properties.end() || capable->second.boolValue() != true) return statusParameterError;
  const std::string id = idOf(*s);
  // A refusal answers its status before anything else changes, so a pending selection from an
  // earlier call keeps running. A refusal status of 0 also answers 0 and schedules nothing.
  if (const auto refusal = refusals_.find(id); refusal != refusals_.end()) return refusal->second;
  if (pendingSelect_) {
    // Any earlier pending selection is cancelled, so only the latest accepted request lands.
    pendingSelect_->invalidate();
    pendingSelect_.reset();
  }
  // A never-confirmed source answers 0 after cancelling any earlier selection, and nothing is
  // scheduled, so the current source stays where it was.
  if (const auto never = neverConfirmed_.find(id); never != neverConfirmed_.end() && never->second) return 0;
  const auto latency = latency_.find(id);
  // A per-source latency overrides defaultLatency_; zero or less makes the source current before
  // select returns.
  const double delay = latency != latency_.end() ? latency->second : defaultLatency_;
  if (delay <= 0) {
    makeCurrent(handle);
  } else {
    // A timer in the common modes, as the system's answer arrives whatever
    // mode the run loop waits in.
    pendingSelect_ = loop_.addTimer(
        delay, false,
        [this, handle] {
          // pendingSelect_ is cleared before makeCurrent, so if an observer calls select during
          // the announcement, the new timer it sets is kept.
          pendingSelect_.reset();
          makeCurrent(handle);
        },
        RunLoop::commonModes);
  }
  return 0;
}

void InputSourceRegistry::makeCurrent(InputSourceHandle handle) {
  modify([&] {
    // find is repeated inside modify because the read under the lock may have dropped the source;
    // in that case the current source stays as it was.
    if (find(handle) != nullptr) current_ = handle;
  });
}

std::int32_t InputSourceRegistry::enable(InputSourceHandle handle) {
  refresh();
  // Checked after a refresh, so an unknown handle gives -50. The check inside modify covers a
  // source removed between the two reads, and that case still answers 0.
  if (find(handle) == nullptr) return statusParameterError;
  modify([&] {
    if (Source* s = find(handle)) s->enabled = true;
  });
  return 0;
}

std::int32_t InputSourceRegistry::disable(InputSourceHandle handle) {
  refresh();
  if (find(handle) == nullptr) return statusParameterError;
  modify([&] {
    if (Source* s = find(handle)) s->enabled = false;
  });
  return 0;
}

std::int32_t InputSourceRegistry::registerBundle(const std::string& path) {
  // A path given through Control wins, even with an empty list, which answers 0 and installs
  // nothing; only a bundle read from disk with no sources gives -50.
  const auto provided = bundles_.find(path);
  std::vector<PlistValue::Dictionary> declared =
      provided != bundles_.end() ? provided->second : sourcesDeclaredBy(path);
  if (provided == bundles_.end() && declared.empty()) return statusParameterError;
  modify([&] {
    for (auto& properties : declared) {
      const auto id = textOf(properties, propertyID);
      // A declared id that is already installed is skipped and keeps its enabled flag; sources
      // without an id are always added.
      if (id && !id->empty() && findID(*id) != nullptr) continue;
      sources_.push_back({InputSourceHandle{nextSerial_++}, std::move(properties), false});
    }
  });
  return 0;
}

void InputSourceRegistry::install(PlistValue::Dictionary properties, bool enabled) {
  // Goes through modify like every other change, so with a session the new source is written to
  // the file and announced.
  modify([&] { sources_.push_back({InputSourceHandle{nextSerial_++}, std::move(properties), enabled}); });
}

NotificationCenter& InputSourceRegistry::notificationCenter() { return center_; }

// MARK: Control

InputSourceHandle InputSourceRegistry::Control::install(PlistValue::Dictionary properties, bool enabled) {
  registry_.install(std::move(properties), enabled);
  // The handle is read from the end of sources_, where install's push_back placed it.
  return registry_.sources_.back().handle;
}

InputSourceHandle InputSourceRegistry::Control::installKeyboard(const std::string& id, const std::string& name,
                                                                const std::string& type,
                                                                std::vector<std::string> languages, bool selectCapable,
                                                                bool enabled) {
  PlistValue::Array langs;
  for (auto& l : languages) langs.emplace_back(std::move(l));
  return install({{propertyID, id},
                  {propertyLocalizedName, name},
                  {propertyType, type},
                  {propertyLanguages, std::move(langs)},
                  {propertySelectCapable, selectCapable},
                  {propertyCategory, categoryKeyboard}},
                 enabled);
}

void InputSourceRegistry::Control::provideBundle(const std::string& path, std::vector<PlistValue::Dictionary> sources) {
  // Replaces any earlier list for the same path; registerBundle uses it instead of the bundle's
  // property list.
  registry_.bundles_[path] = std::move(sources);
}

void InputSourceRegistry::Control::setEnabled(const std::string& id, bool enabled) {
  // Refreshed first so that an id installed by another process is found; enable and disable then
  // refresh and check again.
  registry_.refresh();
  if (Source* s = registry_.findID(id)) {
    if (enabled) {
      registry_.enable(s->handle);
    } else {
      registry_.disable(s->handle);
    }
  }
}

void InputSourceRegistry::Control::userSelect(const std::string& id) {
  registry_.refresh();
  if (Source* s = registry_.findID(id)) {
    // A delayed selection that is still pending is cancelled, so it cannot land after the user's
    // switch and undo it.
    if (registry_.pendingSelect_) {
      registry_.pendingSelect_->invalidate();
      registry_.pendingSelect_.reset();
    }
    registry_.makeCurrent(s->handle);
  }
}

void InputSourceRegistry::Control::clearCurrent() {
  // The system loses track of its current source without saying so.
  registry_.modify([this] {
    registry_.current_.reset();
    // Clearing announced_.current as well makes the snapshot match it, so announce posts no
    // selected-changed name and other processes are not told either.
    registry_.announced_.current.reset();
  });
}

// Applies to every source that has no latency of its own.
void InputSourceRegistry::Control::setSwitchLatency(double seconds) { registry_.defaultLatency_ = seconds; }
void InputSourceRegistry::Control::setSwitchLatency(const std::string& id, double seconds) {
  registry_.latency_[id] = seconds;
}
void InputSourceRegistry::Control::setNeverConfirmed(const std::string& id, bool never) {
  // A false entry stays in the map but counts as confirmed, because select checks the value.
  registry_.neverConfirmed_[id] = never;
}
void InputSourceRegistry::Control::refuseSelect(const std::string& id, std::optional<std::int32_t> status) {
  if (status) {
    // select answers this status as given, even 0, and schedules nothing.
    registry_.refusals_[id] = *status;
  } else {
    registry_.refusals_.erase(id);
  }
}
void InputSourceRegistry::Control::setListUnavailable(bool unavailable) { registry_.listUnavailable_ = unavailable; }

// Answers none when nothing is current or when, after the refresh, the current handle no longer
// names a source.
std::optional<std::string> InputSourceRegistry::Control::currentID() const {
  registry_.refresh();
  if (!registry_.current_) return std::nullopt;
  const Source* s = registry_.find(*registry_.current_);
  if (s == nullptr) return std::nullopt;
  return registry_.idOf(*s);
}

}  // namespace platform
