#pragma once
// The system's text input sources: the installed sources (keyboard layouts,
// input methods and others), which of them are enabled, and the current
// keyboard source.
//
// Selecting a source is asynchronous in the system: `select` answers at once
// with a status, and the source becomes current later, when the system gets
// round to it; then the selected-source-changed notification is posted. The
// control face decides how long that takes per source (0: at once, before
// `select` returns), whether it never happens, and whether a request is
// refused with a status; it also plays the user, who installs, enables and
// switches sources.
//
// Notifications are posted on `notificationCenter()` under the system's
// distributed names below, when the change happens (a delayed selection
// lands from a timer on the registry's run loop); observers that want them
// on the main queue say so when they register.
//
// One session, many processes. A registry made over a `Session` (a
// program's composition root makes one) shares the installed sources, their
// enabled flags and the current source with every other such registry of
// the user's session: they live in the session file, which every read
// looks at again, and which writers change under an advisory lock with a
// temporary file and a rename (0600), as defaults files are kept. The wait
// for the lock is bounded (`Session::lockWait`): past it, a writer goes on
// unlocked rather than hang behind a stopped holder. Each change is also
// posted under the names below as a distributed
// notification; a registry that hears another process's change reads the
// file and posts on its own centre what changed. The control face's
// latencies, refusals and unconfirmed sources stay with the process that set
// them. A registry made without a session (tests make their own) keeps
// everything in memory.
//
// Registering a bundle installs, not enabled, the input sources its property
// list declares under "InputSources": an array of dictionaries, each with
// the text "InputSourceID" and optionally "LocalizedName" (text),
// "InputSourceType" (text; an input method when absent) and "Languages"
// (texts). Entries without a usable id are skipped.
//
// Threads: used on the thread of the registry's run loop.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/AdvisoryLock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

class DistributedNotificationCenter;

// One installed source, by the identity the registry gave it.
struct InputSourceHandle {
  std::uint64_t serial = 0;
  bool operator==(const InputSourceHandle&) const = default;
};

class InputSourceRegistry {
 public:
  class Control;  // the face tests play the world with: InputSourceRegistryControl.h

  // Property names. A source's properties are plain values; one may be
  // missing or of an unexpected kind, and readers must cope.
  static constexpr const char* propertyID = "InputSourceID";
  static constexpr const char* propertyLocalizedName = "LocalizedName";
  static constexpr const char* propertyType = "InputSourceType";
  static constexpr const char* propertyLanguages = "Languages";
  static constexpr const char* propertySelectCapable = "IsSelectCapable";
  static constexpr const char* propertyCategory = "InputSourceCategory";

  static constexpr const char* categoryKeyboard = "TISCategoryKeyboardInputSource";
  static constexpr const char* typeKeyboardLayout = "TISTypeKeyboardLayout";
  static constexpr const char* typeKeyboardInputMode = "TISTypeKeyboardInputMode";
  static constexpr const char* typeKeyboardInputMethod = "TISTypeKeyboardInputMethodWithoutModes";

  static constexpr const char* selectedSourceChangedNotification =
      "com.apple.Carbon.TISNotifySelectedKeyboardInputSourceChanged";
  static constexpr const char* enabledSourcesChangedNotification =
      "com.apple.Carbon.TISNotifyEnabledKeyboardInputSourcesChanged";

  // Statuses of the registry's operations besides 0 (success).
  static constexpr std::int32_t statusParameterError = -50;

  // Where a registry shares its sources with the user's other processes.
  struct Session {
    std::string file;
    // Where changes are announced and heard; none: changes are only seen on
    // the next read.
    std::shared_ptr<DistributedNotificationCenter> notifications;
    // What a session starts with when it has no file yet: these sources,
    // installed and enabled, the first of them current.
    std::vector<PlistValue::Dictionary> initialSources;
    // How long a writer waits for another holder of the session's lock
    // before it goes on without it (tests give it a clock and a pause).
    AdvisoryLockWait lockWait;
  };

  static constexpr const char* bundleSourcesKey = "InputSources";

  // Keeps everything in memory. Selections take effect on `loop`; once it is
  // gone, a selection that waits for it never does.
  explicit InputSourceRegistry(WeakRunLoop loop);
  // Shares the session in `session.file`, whose folder is made when missing.
  // A folder the user cannot trust (PrivateFolder.h) is not used: the
  // registry then keeps the session's initial sources in memory, as a
  // registry without a session does, and logs why.
  InputSourceRegistry(WeakRunLoop loop, Session session);
  ~InputSourceRegistry();
  InputSourceRegistry(const InputSourceRegistry&) = delete;
  InputSourceRegistry& operator=(const InputSourceRegistry&) = delete;

  struct Filter {
    std::optional<std::string> category;
    std::optional<std::string> id;
  };
  // The sources matching every given criterion, in installation order; only
  // enabled ones unless `includeAllInstalled`. None when the system has no
  // list to give (see the control face).
  std::optional<std::vector<InputSourceHandle>> list(const Filter& filter, bool includeAllInstalled) const;
  std::optional<PlistValue> property(InputSourceHandle source, const std::string& name) const;

  // The current keyboard source; none when there is none.
  std::optional<InputSourceHandle> currentKeyboardSource() const;

  // 0 when the request was accepted; the source becomes current later.
  // A source that is not select-capable gives -50; one that is installed but
  // not enabled can be selected.
  std::int32_t select(InputSourceHandle source);
  std::int32_t enable(InputSourceHandle source);
  std::int32_t disable(InputSourceHandle source);
  // Installs the sources of the bundle at `path` (as the control face
  // provided them, else as its property list declares them), not enabled;
  // -50 for a path with no bundle or a bundle that declares no source.
  std::int32_t registerBundle(const std::string& path);

  NotificationCenter& notificationCenter();

 private:
  friend class Control;
  struct Source {
    InputSourceHandle handle;
    PlistValue::Dictionary properties;
    bool enabled = false;
  };
  // What observers were last told: the enabled sources and the current one.
  struct Announced {
    std::vector<std::uint64_t> enabled;
    std::optional<std::uint64_t> current;
    bool operator==(const Announced&) const = default;
  };
  struct Shared;

  Source* find(InputSourceHandle handle);
  const Source* find(InputSourceHandle handle) const;
  Source* findID(const std::string& id);
  std::string idOf(const Source& source) const;
  void makeCurrent(InputSourceHandle handle);
  void install(PlistValue::Dictionary properties, bool enabled);

  // Every change goes through here: with a session it takes the lock,
  // reads what other processes did, applies `change`, writes the file and
  // tells the other processes; in memory it applies `change`. Either way
  // observers then hear what changed.
  template <class Change>
  void modify(Change&& change);
  // Reads the session file when it changed since the last look (nothing
  // without a session). Reading is not announcing: see announce().
  void refresh() const;
  bool readSession() const;
  void writeSession();
  Announced snapshot() const;
  // Posts what changed since observers last heard; answers the names posted.
  std::vector<const char*> announce();

  WeakRunLoop loop_;
  NotificationCenter center_;
  // Mutable: reading the shared file brings the cache up to date.
  mutable std::vector<Source> sources_;
  mutable std::uint64_t nextSerial_ = 1;
  mutable std::optional<InputSourceHandle> current_;
  Announced announced_;
  std::unique_ptr<Shared> shared_;
  std::shared_ptr<Timer> pendingSelect_;
  // Control settings.
  double defaultLatency_ = 0;
  std::map<std::string, double> latency_;
  std::map<std::string, bool> neverConfirmed_;
  std::map<std::string, std::int32_t> refusals_;
  std::map<std::string, std::vector<PlistValue::Dictionary>> bundles_;
  bool listUnavailable_ = false;
  int selectRequests_ = 0;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
