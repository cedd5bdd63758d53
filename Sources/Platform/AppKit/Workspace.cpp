/*
 * Simulates the system workspace: the running applications, the frontmost one, file icons, and
 * where URLs, files and folders get opened. WorkspaceCore holds all the state under one mutex and
 * is shared with each RunningApplication it hands out through a weak link, so those copies stop
 * acting once the Workspace is gone. The running applications come from three places, in order:
 * this process, the apps launched through the Control face, and the product's other programs found
 * as lock holders in the lock folder. URLs in the app's own scheme go to the app's socket; web,
 * mail and file URLs and reveals go to the desktop's programs. Both kinds of job run on one lazily
 * made dispatch queue, whose desktop jobs are cut short or skipped once the workspace closes.
 * Every request is recorded first, for the Control face's getters to report.
 */
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/AppKit/ProcessLock.h"
#include "Platform/Foundation/ChildProcess.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Foundation/WaitableClock.h"

namespace platform {

namespace {

// A function-local static, so the logger is built once, on first use, with initialization the
// language makes thread-safe.
const Logger& logger() {
  static const Logger log{"net.pommelfield.pommelbox", "Workspace"};
  return log;
}

// Simulated applications get process ids above any the system hands out
// (Linux's pid_max is at most 2^22), so that none is mistaken for a real one.
constexpr std::int32_t kFirstSimulatedPid = 10'000'000;

// How long the desktop's opener may take before it is asked to end, and
// how long it then has before it is killed.
constexpr double kOpenerTimeout = 10.0;
constexpr double kOpenerGrace = 2.0;

// The names are the dictionary form posted in notifications' userInfo; the trailing return only
// covers a value outside the three cases.
const char* policyName(ActivationPolicy policy) {
  switch (policy) {
    case ActivationPolicy::regular: return "regular";
    case ActivationPolicy::accessory: return "accessory";
    case ActivationPolicy::prohibited: return "prohibited";
  }
  return "regular";
}

// Inverts policyName by trying each of the three policies, so "accessory" gives accessory and any
// other unknown name gives none.
std::optional<ActivationPolicy> policyNamed(const std::string& name) {
  for (ActivationPolicy p : {ActivationPolicy::regular, ActivationPolicy::accessory, ActivationPolicy::prohibited}) {
    if (name == policyName(p)) return p;
  }
  return std::nullopt;
}

// The dictionary bringToFront posts under applicationUserInfoKey. Optional names are added only
// when set, so described() reads a missing key as unset; the workspace link is not carried and is
// restored by linked().
PlistValue::Dictionary describe(const RunningApplication& app) {
  PlistValue::Dictionary d{{"processIdentifier", PlistValue(std::int64_t{app.processIdentifier})},
                           {"activationPolicy", policyName(app.activationPolicy)},
                           {"isTerminated", app.isTerminated}};
  if (app.bundleIdentifier) d.emplace("bundleIdentifier", *app.bundleIdentifier);
  if (app.localizedName) d.emplace("localizedName", *app.localizedName);
  return d;
}

// The inverse of describe(): it yields none for any missing required key, a non-text policy, an
// unknown policy name, an id outside 1 to INT32_MAX, or an optional name that is present but not
// text.
std::optional<RunningApplication> described(const PlistValue& value) {
  const PlistValue* pid = value.member("processIdentifier");
  const PlistValue* policy = value.member("activationPolicy");
  const PlistValue* terminated = value.member("isTerminated");
  // A terminated entry whose value is not a boolean fails here, together with missing keys and a
  // policy that is not text.
  if (pid == nullptr || policy == nullptr || terminated == nullptr || !terminated->boolValue() ||
      policy->text() == nullptr) {
    return std::nullopt;
  }
  const auto number = pid->integerValue();
  const auto kind = policyNamed(*policy->text());
  // Bounds the id before the narrowing cast: 0 and negatives are rejected, as is 2147483648, which
  // would not fit in int32.
  if (!number || *number <= 0 || *number > INT32_MAX || !kind) return std::nullopt;
  RunningApplication app;
  app.processIdentifier = static_cast<std::int32_t>(*number);
  app.activationPolicy = *kind;
  app.isTerminated = *terminated->boolValue();
  // Walks both optional text fields through pointers into app, so one check serves both keys.
  for (auto [key, field] :
       {std::pair{"bundleIdentifier", &app.bundleIdentifier}, std::pair{"localizedName", &app.localizedName}}) {
    if (const PlistValue* text = value.member(key)) {
      if (text->text() == nullptr) return std::nullopt;
      *field = *text->text();
    }
  }
  return app;
}

// True when either the X or the Wayland variable is set and non-empty; an empty value counts as
// unset. Gates every desktop job in open() and reveal().
bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

// Only web pages and mail go to the desktop (files only through
// openFile()); every other scheme (the system's settings panes among them)
// has no handler here.
bool isForDesktop(const std::string& url) {
  const auto parts = UrlComponents::parse(url);
  return parts && (parts->scheme == "https" || parts->scheme == "mailto");
}

// For example, "/a/b/c.txt" gives "/a/b", while "/c.txt" (slash at 0) and a path with no slash
// both give "/".
std::string parentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// For example, "/x/Photo.JPG" gives "jpg"; "/x.d/readme" gives empty because its last dot comes
// before the last slash; "/x/a." gives empty too.
std::string lowercaseExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Exact, case-sensitive match, so callers lowercase first.
bool oneOf(const std::string& value, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The system's applications a workspace that launches applications knows,
// by the desktop program that stands in for each.
const std::map<std::string, std::string> kSystemApplications{
    {"com.apple.Terminal", "x-terminal-emulator"},
};

// The program's path in the caller's PATH; none when it is on none.
std::optional<std::string> programOnPath(const std::string& name) {
  // An unset or empty PATH falls back to a default list. Only absolute entries are tried and the
  // first executable match wins: with PATH "bin:/usr/bin", "bin" is skipped and "/usr/bin/<name>"
  // is checked.
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr && path[0] != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') {
      const std::string candidate = std::string(dir) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // The last segment has no colon after it; once it is checked the search ends.
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// URLs in the app's own scheme, which open() hands to the app's socket instead of the desktop.
bool isForApp(const std::string& url) {
  const auto parts = UrlComponents::parse(url);
  return parts && parts->scheme == appURLScheme;
}

}  // namespace

// Owned by a Workspace through a shared_ptr; every RunningApplication it returns holds only a weak
// link, so after the Workspace goes their activate() and terminate() answer false.
struct WorkspaceCore : std::enable_shared_from_this<WorkspaceCore> {
  explicit WorkspaceCore(Workspace::Options o) : options(std::move(o)) {
    // An id of 0 in the options means this process's id; the current application is always
    // reported as running.
    if (options.currentApplication.processIdentifier == 0) options.currentApplication.processIdentifier = getpid();
    options.currentApplication.isTerminated = false;
  }

  Workspace::Options options;
  NotificationCenter center;
  NotificationCenter distributed;

  mutable std::mutex mutex;
  std::vector<RunningApplication> simulated;  // in launch order, ended ones marked terminated
  // Handed to launched apps that come without an id and then incremented, so each gets a fresh id
  // above real ones.
  std::int32_t nextPid = kFirstSimulatedPid;
  // Set only by bringToFront; cleared without notice when quit() or remove() ends that process.
  std::optional<std::int32_t> front;
  bool reduceMotion = false;
  // Every successful activate(), in order, as reported by Control::activations().
  std::vector<Workspace::Control::Activation> activations;
  // Ids whose terminate() succeeded. A simulated app is only recorded here and is not marked
  // terminated.
  std::vector<std::int32_t> terminations;
  // Every open() call, recorded before routing, including URLs that then go nowhere.
  std::vector<Workspace::Control::Opening> opened;
  std::vector<std::vector<std::string>> revealed;
  // Bundle id to path, set by installApplication(); applicationPath() consults it before anything
  // else.
  std::map<std::string, std::string> installed;
  std::vector<Workspace::Control::OpenedFolder> openedFolders;
  // Set as the workspace goes: the desktop's programs are no longer waited
  // for (set before the clock is woken).
  std::atomic<bool> closing{false};
  // runOnDesktop waits on this clock; closeDesktop() wakes it to end a wait early.
  LiveWaitableClock openerClock;
  std::unique_ptr<DispatchQueue> openerQueue;  // its jobs use the two above

  // const_cast gets a non-const weak pointer from a const method. The link is only non-empty
  // because Workspace makes the core with make_shared.
  RunningApplication linked(RunningApplication app) const {
    app.workspace = const_cast<WorkspaceCore*>(this)->weak_from_this();
    return app;
  }

  RunningApplication current() const { return linked(options.currentApplication); }

  // The product's programs holding their locks, this process's excepted.
  std::vector<RunningApplication> productProcesses() const {
    // Each holder gives only a bundle id and a process id; the policy and name keep their
    // defaults.
    std::vector<RunningApplication> found;
    for (const ProcessLock::Holder& h : ProcessLock::holders(options.lockFolder)) {
      if (h.processIdentifier == options.currentApplication.processIdentifier) continue;
      RunningApplication app;
      app.bundleIdentifier = h.bundleIdentifier;
      app.processIdentifier = h.processIdentifier;
      found.push_back(linked(std::move(app)));
    }
    return found;
  }

  // Orders the list as: current app first, then live simulated apps in launch order, then lock
  // holders not already listed by id. A simulated app that has a holder's id hides that holder.
  std::vector<RunningApplication> running() const {
    std::vector<RunningApplication> list{current()};
    {
      // The mutex is released before productProcesses() reads the lock folder.
      std::lock_guard lock(mutex);
      for (const RunningApplication& app : simulated) {
        if (!app.isTerminated) list.push_back(linked(app));
      }
    }
    for (RunningApplication& app : productProcesses()) {
      const bool listed = std::any_of(list.begin(), list.end(), [&](const RunningApplication& a) {
        return a.processIdentifier == app.processIdentifier;
      });
      if (!listed) list.push_back(std::move(app));
    }
    return list;
  }

  enum class Kind { current, simulated, product };
  struct Found {
    RunningApplication app;
    Kind kind;
  };

  // Checks the current app, then simulated apps (terminated ones included, so callers test
  // isTerminated), then lock holders; an id of zero or less finds nothing.
  std::optional<Found> find(std::int32_t pid) const {
    if (pid <= 0) return std::nullopt;
    if (pid == options.currentApplication.processIdentifier) return Found{current(), Kind::current};
    {
      std::lock_guard lock(mutex);
      for (const RunningApplication& app : simulated) {
        if (app.processIdentifier == pid) return Found{linked(app), Kind::simulated};
      }
    }
    for (RunningApplication& app : productProcesses()) {
      if (app.processIdentifier == pid) return Found{std::move(app), Kind::product};
    }
    return std::nullopt;
  }

  std::optional<RunningApplication> lookup(std::int32_t pid) const {
    auto found = find(pid);
    if (!found) return std::nullopt;
    return std::move(found->app);
  }

  // Brings a running application to the front; tells observers when the
  // front changed.
  void bringToFront(const RunningApplication& app) {
    {
      std::lock_guard lock(mutex);
      // A repeat of the current front returns early, so activating the front app twice posts one
      // notification.
      if (front == app.processIdentifier) return;
      front = app.processIdentifier;
    }
    // Posted after the mutex is released, so observers that call back into the workspace do not
    // block on it.
    center.post(Workspace::didActivateApplicationNotification, nullptr,
                PlistValue::Dictionary{{Workspace::applicationUserInfoKey, describe(app)}});
  }

  // Records the request and brings the app to the front only when it is found and running, and,
  // for another product program, only after its socket accepted the request. The current and
  // simulated apps need no request.
  bool activate(std::int32_t pid, ActivationOptions how) {
    const auto found = find(pid);
    if (!found || found->app.isTerminated) return false;
    const RunningApplication* app = &found->app;
    // Another of the product's programs is asked over its socket.
    if (found->kind == Kind::product && !requestActivation(appSocketPath(*app->bundleIdentifier, options.lockFolder))) {
      return false;
    }
    {
      std::lock_guard lock(mutex);
      activations.push_back({pid, how});
    }
    bringToFront(*app);
    return true;
  }

  // Simulated apps and the current app are only recorded. Another product program is first sent
  // SIGTERM.
  bool terminate(const RunningApplication& app) {
    const auto found = find(app.processIdentifier);
    if (!found || found->app.isTerminated) return false;
    const RunningApplication& now = found->app;
    // This process's own lock can be listed under another id in a test that
    // plays a second program; it is never signalled.
    if (found->kind == Kind::product && now.processIdentifier != getpid()) {
      // Only the live holder of its lock, which may have ended and left its
      // process id to another program since it was listed.
      if (!now.bundleIdentifier ||
          ProcessLock::holder(*now.bundleIdentifier, options.lockFolder) != now.processIdentifier) {
        return false;
      }
      // A failed kill, for example because the process already ended, records nothing.
      if (kill(now.processIdentifier, SIGTERM) != 0) return false;
    }
    // Only the request is kept; the apps' listed state is left as is.
    std::lock_guard lock(mutex);
    terminations.push_back(now.processIdentifier);
    return true;
  }

  // Under the mutex.
  DispatchQueue& opener() {
    // Made lazily on first use; the caller must hold the mutex.
    if (!openerQueue) openerQueue = std::make_unique<DispatchQueue>("net.pommelfield.pommelbox.workspace-open");
    return *openerQueue;
  }

  // `isFile`: a file URL this workspace made itself.
  void open(const std::string& url, const OpenConfiguration& configuration, bool isFile = false) {
    {
      std::lock_guard lock(mutex);
      opened.push_back({url, configuration});
    }
    // App URLs go to this product's own socket, which lives in the lock folder; without a lock
    // folder they are only recorded.
    if (isForApp(url)) {
      if (options.lockFolder.empty()) return;
      std::lock_guard lock(mutex);
      // The mutex stays held while queuing, because opener() needs it.
      opener().async(
          [socket = appSocketPath(appBundleIdentifier, options.lockFolder), url, activates = configuration.activates] {
            // The URL's text stays out of the log: it holds the user's paths.
            if (!openURL(url, socket)) {
              logger().info("the app did not take a URL");
              return;
            }
            // Activation is asked for only after the app took the URL.
            if (activates && !requestActivation(socket)) logger().info("the app did not come to the front");
          });
      return;
    }
    // A file URL given to open() is not for the desktop, so only openFile()'s URLs (isFile) reach
    // the opener beside https and mailto.
    if (!options.opensURLsOnDesktop || !displayAvailable() || !(isFile || isForDesktop(url))) return;
    // The job captures this; ~Workspace destroys the queue before it releases the core.
    onDesktop([this, program = options.desktopOpener, url] { runOpener(program, url); });
  }

  void reveal(const std::vector<std::string>& paths) {
    {
      std::lock_guard lock(mutex);
      revealed.push_back(paths);
    }
    // An empty list, no display, or a workspace that does not open on the desktop leaves the
    // reveal recorded only.
    if (!options.opensURLsOnDesktop || !displayAvailable() || paths.empty()) return;
    std::string items;
    for (const std::string& path : paths) {
      const auto url = Workspace::fileURL(path);
      // One path that cannot become a file URL (relative, or holding NUL) keeps the whole reveal
      // off the desktop.
      if (!url) return;
      // Encoded URLs hold no comma, which separates dbus-send's array items.
      items += (items.empty() ? "" : ",") + *url;
    }
    // The fallback folder is that of the first path only.
    const auto folder = Workspace::fileURL(parentFolder(paths.front()));
    onDesktop([this, bus = options.sessionBusSender, opener = options.desktopOpener, items, folder] {
      try {
        // Asks the file manager over the session bus to show the items; the final empty string is
        // the call's startup-id argument.
        const Ran shown =
            runOnDesktop(bus, {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                               "--type=method_call", "/org/freedesktop/FileManager1",
                               "org.freedesktop.FileManager1.ShowItems", "array:string:" + items, "string:"});
        // Success or abandonment ends the job; only a failure falls back to opening the folder.
        if (shown != Ran::failed) return;
      } catch (const Process::LaunchError&) {
        // No session bus here: the folder opens instead.
      }
      if (folder) runOpener(opener, *folder);
    });
  }

  // The workspace goes: desktop jobs not yet started are dropped, and one
  // waiting for its program stops waiting.
  void closeDesktop() {
    // closing is set before the wake, so a waiter that wakes already sees it.
    closing = true;
    openerClock.wake();
  }

  // Runs every job given to the opener's queue so far, to its end.
  void finishDesktopJobs() {
    // The queue is made if it was not there yet. Its pointer is taken under the mutex, and the
    // blocking sync below runs after the mutex is released.
    DispatchQueue* queue = nullptr;
    {
      std::lock_guard lock(mutex);
      queue = &opener();
    }
    // The core owns the queue, whose worker ends only with it: the job runs.
    (void)queue->sync([] {});
  }

 private:
  // abandoned: the workspace closed before the program started or ended.
  enum class Ran : std::uint8_t { succeeded, failed, abandoned };

  // Desktop jobs run on the opener's queue, which the core outlives.
  void onDesktop(std::function<void()> job) {
    // Queues without waiting; the job runs later on the opener's worker.
    std::lock_guard lock(mutex);
    opener().async(std::move(job));
  }

  // Runs a program of the desktop to its end, for at most kOpenerTimeout.
  // Once the workspace closes, nothing starts any more, and a program still
  // running is left to end on its own: the file manager may take its time,
  // and quitting never waits for it. Throws Process::LaunchError.
  Ran runOnDesktop(const std::string& program, std::vector<std::string> arguments) {
    // Checked first, so nothing launches after the workspace closed.
    if (closing) return Ran::abandoned;
    auto child = ChildProcess::launch({.program = program, .arguments = std::move(arguments)});
    const auto stop = [this] { return closing.load(); };
    // Returns at the program's exit, at the timeout, or as soon as stop() sees the workspace
    // closing; an empty result means no exit was seen.
    auto exit = child->waitFor(kOpenerTimeout, &openerClock, stop);
    // The program is still running after its time, so it is asked to end and gets kOpenerGrace
    // more.
    if (!exit && !closing) {
      child->terminate();
      exit = child->waitFor(kOpenerGrace, &openerClock, stop);
    }
    // Closing while it runs: the process is detached and left running, never waited for.
    if (!exit && closing) {
      child->detach();
      return Ran::abandoned;
    }
    // Past its grace it is killed as the object goes.
    return exit && exit->termination == ChildProcess::Exit::Termination::exited && exit->exitCode == 0 ? Ran::succeeded
                                                                                                       : Ran::failed;
  }

  // Logs only the program's name on failure, never the URL; an abandoned run is silent.
  void runOpener(const std::string& program, const std::string& url) {
    try {
      if (runOnDesktop(program, {url}) != Ran::failed) return;
      logger().error("the desktop could not open a URL ({} failed)", {pub(program)});
    } catch (const Process::LaunchError& error) {
      logger().error("cannot open a URL: {}", {pub(std::string(error.what()))});
    }
  }
};

// Once the workspace is gone the lock is empty and the answer is false.
bool RunningApplication::activate(ActivationOptions options) const {
  const auto core = workspace.lock();
  return core && core->activate(processIdentifier, options);
}

bool RunningApplication::terminate() const {
  const auto core = workspace.lock();
  return core && core->terminate(*this);
}

// Ignores the workspace link, so equal fields compare equal across workspaces.
bool RunningApplication::operator==(const RunningApplication& other) const {
  return bundleIdentifier == other.bundleIdentifier && localizedName == other.localizedName &&
         processIdentifier == other.processIdentifier && activationPolicy == other.activationPolicy &&
         isTerminated == other.isTerminated;
}

Workspace::Workspace() : Workspace(Options{}) {}

// Preset apps go through Control::launch, getting ids and links as any launch would; exchange
// leaves the options' list empty.
Workspace::Workspace(Options options)
    : core_(std::make_shared<WorkspaceCore>(std::move(options))), control_(std::make_unique<Control>(*this)) {
  for (RunningApplication& app : std::exchange(core_->options.runningApplications, {}))
    control_->launch(std::move(app));
}

// closeDesktop() runs first, so a desktop wait ends and unstarted desktop jobs return abandoned.
// The queue is moved out under the mutex and destroyed at the end of this body, before core_ is
// released, finishing the jobs already given to it.
Workspace::~Workspace() {
  // The opener's queue finishes what it was given before the core goes: the
  // URLs on their way to the app, not the desktop's programs.
  core_->closeDesktop();
  std::unique_ptr<DispatchQueue> queue;
  {
    std::lock_guard lock(core_->mutex);
    queue = std::move(core_->openerQueue);
  }
}

NotificationCenter& Workspace::notificationCenter() { return core_->center; }
NotificationCenter& Workspace::distributedCenter() { return core_->distributed; }

RunningApplication Workspace::currentApplication() const { return core_->current(); }

// The front id is read under the mutex and resolved after, through lookup().
std::optional<RunningApplication> Workspace::frontmostApplication() const {
  std::optional<std::int32_t> pid;
  {
    std::lock_guard lock(core_->mutex);
    pid = core_->front;
  }
  if (!pid) return std::nullopt;
  return core_->lookup(*pid);
}

std::vector<RunningApplication> Workspace::runningApplications() const { return core_->running(); }

// Apps without a bundle id never match a given string.
std::vector<RunningApplication> Workspace::runningApplications(const std::string& bundleIdentifier) const {
  std::vector<RunningApplication> list = core_->running();
  std::erase_if(list, [&](const RunningApplication& app) { return app.bundleIdentifier != bundleIdentifier; });
  return list;
}

std::optional<RunningApplication> Workspace::runningApplication(std::int32_t processIdentifier) const {
  return core_->lookup(processIdentifier);
}

// Rebuilds the app from the dictionary bringToFront posted and relinks it to this workspace; a
// missing or malformed entry gives none.
std::optional<RunningApplication> Workspace::application(const Notification& notification) const {
  if (!notification.userInfo) return std::nullopt;
  const auto entry = notification.userInfo->find(applicationUserInfoKey);
  if (entry == notification.userInfo->end()) return std::nullopt;
  auto app = described(entry->second);
  if (!app) return std::nullopt;
  return core_->linked(std::move(*app));
}

void Workspace::open(const std::string& url) { core_->open(url, {}); }

void Workspace::open(const std::string& url, const OpenConfiguration& configuration) {
  core_->open(url, configuration);
}

// A path that cannot be a file URL (relative, or holding NUL) is neither recorded nor opened.
void Workspace::openFile(const std::string& path) {
  if (const auto url = fileURL(path)) core_->open(*url, {}, true);
}

void Workspace::activateFileViewerSelecting(const std::vector<std::string>& paths) { core_->reveal(paths); }

std::optional<std::string> Workspace::fileURL(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += c;
    } else {
      url += '%';
      // The high four bits, then the low four, each as an uppercase hex digit.
      url += hex[byte >> 4];
      url += hex[byte & 0xF];
    }
  }
  return url;
}

// A path that cannot be stat'ed gives "doc". Folders are "app" only with that extension, and files
// go by their lowercased extension: "/x/Shot.PNG" gives "photo".
views::SymbolName Workspace::icon(const std::string& path) const {
  using views::operator""_symbol;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "doc"_symbol;
  const std::string ext = lowercaseExtension(path);
  if (S_ISDIR(info.st_mode)) return ext == "app" ? "app"_symbol : "folder"_symbol;
  if (oneOf(ext, {"png", "jpg", "jpeg", "gif", "heic", "tif", "tiff", "bmp", "webp", "svg"})) return "photo"_symbol;
  if (oneOf(ext, {"txt", "md", "rtf", "csv", "json", "log", "xml", "html", "c", "cpp", "h", "py", "js", "swift"}))
    return "doc.text"_symbol;
  return "doc"_symbol;
}

// An installed path wins even when applications are not launched; the system mapping is used only
// when they are.
std::optional<std::string> Workspace::applicationPath(const std::string& bundleIdentifier) const {
  {
    std::lock_guard lock(core_->mutex);
    if (const auto it = core_->installed.find(bundleIdentifier); it != core_->installed.end()) return it->second;
  }
  if (!core_->options.launchesApplications) return std::nullopt;
  const auto system = kSystemApplications.find(bundleIdentifier);
  if (system == kSystemApplications.end()) return std::nullopt;
  return programOnPath(system->second);
}

// Always recorded; the application is launched only when the options allow, with the folder as its
// working directory. A launch failure is logged, not raised.
void Workspace::openFolder(const std::string& folder, const std::string& applicationPath) {
  {
    std::lock_guard lock(core_->mutex);
    core_->openedFolders.push_back({folder, applicationPath});
  }
  if (!core_->options.launchesApplications) return;
  try {
    (void)Process::launch({.program = applicationPath, .workingDirectory = folder});
  } catch (const Process::LaunchError& error) {
    logger().error("cannot open a folder with an application: {}", {pub(std::string(error.what()))});
  }
}

bool Workspace::accessibilityDisplayShouldReduceMotion() const {
  std::lock_guard lock(core_->mutex);
  return core_->reduceMotion;
}

// MARK: Control

void Workspace::Control::willSleep() { workspace_.core_->center.post(willSleepNotification); }
// Each posts one notification: the screen-lock pair goes to the distributed center, the rest to
// the workspace's own center.
void Workspace::Control::didWake() { workspace_.core_->center.post(didWakeNotification); }
void Workspace::Control::screensSleep() { workspace_.core_->center.post(screensDidSleepNotification); }
void Workspace::Control::screensWake() { workspace_.core_->center.post(screensDidWakeNotification); }
void Workspace::Control::sessionResignActive() { workspace_.core_->center.post(sessionDidResignActiveNotification); }
void Workspace::Control::sessionBecomeActive() { workspace_.core_->center.post(sessionDidBecomeActiveNotification); }
void Workspace::Control::lockScreen() { workspace_.core_->distributed.post(screenIsLockedNotification); }
void Workspace::Control::unlockScreen() { workspace_.core_->distributed.post(screenIsUnlockedNotification); }

// An id of zero or less takes nextPid. An entry with the same id is replaced, so relaunching a
// quit app lists it as running again. The stored copy has no link; the returned one is linked.
RunningApplication Workspace::Control::launch(RunningApplication app) {
  WorkspaceCore& core = *workspace_.core_;
  app.isTerminated = false;
  std::lock_guard lock(core.mutex);
  if (app.processIdentifier <= 0) app.processIdentifier = core.nextPid++;
  const std::int32_t pid = app.processIdentifier;
  std::erase_if(core.simulated, [&](const RunningApplication& a) { return a.processIdentifier == pid; });
  app.workspace.reset();
  core.simulated.push_back(app);
  return core.linked(std::move(app));
}

// None clears the front without posting. A positive id is looked up among all apps; otherwise the
// first live simulated app with the same bundle id and name is taken. If nothing is found, or only
// a terminated one, the app is launched (under its own id if positive) and then brought to the
// front.
std::optional<RunningApplication> Workspace::Control::setFrontmostApplication(std::optional<RunningApplication> app) {
  WorkspaceCore& core = *workspace_.core_;
  if (!app) {
    std::lock_guard lock(core.mutex);
    core.front.reset();
    return std::nullopt;
  }
  std::optional<RunningApplication> front;
  if (app->processIdentifier > 0) {
    front = core.lookup(app->processIdentifier);
  } else {
    std::lock_guard lock(core.mutex);
    for (const RunningApplication& a : core.simulated) {
      if (!a.isTerminated && a.bundleIdentifier == app->bundleIdentifier && a.localizedName == app->localizedName) {
        front = core.linked(a);
        break;
      }
    }
  }
  if (!front || front->isTerminated) front = launch(std::move(*app));
  core.bringToFront(*front);
  return front;
}

// The app stays in the list marked terminated, so find() still sees it; the front is cleared
// without a notification.
void Workspace::Control::quit(std::int32_t processIdentifier) {
  WorkspaceCore& core = *workspace_.core_;
  std::lock_guard lock(core.mutex);
  for (RunningApplication& app : core.simulated) {
    if (app.processIdentifier == processIdentifier) app.isTerminated = true;
  }
  if (core.front == processIdentifier) core.front.reset();
}

// Unlike quit(), the entry goes entirely, so the id is no longer found at all.
void Workspace::Control::remove(std::int32_t processIdentifier) {
  WorkspaceCore& core = *workspace_.core_;
  std::lock_guard lock(core.mutex);
  std::erase_if(core.simulated, [&](const RunningApplication& a) { return a.processIdentifier == processIdentifier; });
  if (core.front == processIdentifier) core.front.reset();
}

// The getters below return copies taken under the mutex, safe to read while desktop jobs run.
std::vector<Workspace::Control::Activation> Workspace::Control::activations() const {
  std::lock_guard lock(workspace_.core_->mutex);
  return workspace_.core_->activations;
}

std::vector<std::int32_t> Workspace::Control::terminationRequests() const {
  std::lock_guard lock(workspace_.core_->mutex);
  return workspace_.core_->terminations;
}

std::vector<std::string> Workspace::Control::openedURLs() const {
  std::lock_guard lock(workspace_.core_->mutex);
  std::vector<std::string> urls;
  for (const Opening& opening : workspace_.core_->opened) urls.push_back(opening.url);
  return urls;
}

std::vector<Workspace::Control::Opening> Workspace::Control::openings() const {
  std::lock_guard lock(workspace_.core_->mutex);
  return workspace_.core_->opened;
}

std::vector<std::vector<std::string>> Workspace::Control::revealed() const {
  std::lock_guard lock(workspace_.core_->mutex);
  return workspace_.core_->revealed;
}

// An empty path uninstalls the bundle id.
void Workspace::Control::installApplication(const std::string& bundleIdentifier, const std::string& path) {
  std::lock_guard lock(workspace_.core_->mutex);
  if (path.empty()) {
    workspace_.core_->installed.erase(bundleIdentifier);
  } else {
    workspace_.core_->installed[bundleIdentifier] = path;
  }
}

std::vector<Workspace::Control::OpenedFolder> Workspace::Control::openedFolders() const {
  std::lock_guard lock(workspace_.core_->mutex);
  return workspace_.core_->openedFolders;
}

void Workspace::Control::finishDesktopJobs() { workspace_.core_->finishDesktopJobs(); }

// Posts only on a real change; setting the same value twice notifies once.
void Workspace::Control::setReduceMotion(bool on) {
  WorkspaceCore& core = *workspace_.core_;
  {
    std::lock_guard lock(core.mutex);
    if (core.reduceMotion == on) return;
    core.reduceMotion = on;
  }
  core.center.post(accessibilityDisplayOptionsDidChangeNotification);
}

}  // namespace platform
