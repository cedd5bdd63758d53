#include "Platform/AppKit/Application.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/AppKit/ApplicationControl.h"
#include "Platform/AppKit/ProcessLock.h"
#include "Platform/AppKit/StatusBarControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SignalRelay.h"
#include "Platform/Foundation/Url.h"

namespace platform {

namespace {

const Logger& applicationLog() {
  static const Logger log{"net.pommelfield.pommelbox", "Application"};
  return log;
}

void printToStandardOutput(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return;
  const int error = errno;
  // The next print tries afresh: a reader may come back (a terminal).
  std::clearerr(stdout);
  applicationLog().error("cannot print the status menus: {}", {pub(std::string(std::strerror(error)))});
}

}  // namespace

// What a launch holds until the app ends.
struct Application::Launch {
  std::optional<ProcessLock> lock;
  std::unique_ptr<URLReceiver> receiver;
};

Application::Application(Options options)
    : options_(std::move(options)), launch_(std::make_unique<Launch>()), control_(std::make_unique<Control>(*this)) {
  if (options_.mainLoop.isNull() || !options_.notificationCenter || !options_.windowServer || !options_.statusBar) {
    throw std::invalid_argument("an application needs its main loop, notification centre, windows and status bar");
  }
  if (!options_.print) options_.print = printToStandardOutput;
}

Application::~Application() = default;

void Application::setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

void Application::activate(bool /*ignoringOtherApps*/) {
  ++control_->activations_;
  const bool wasActive = isActive();
  options_.windowServer->activate();
  if (!wasActive) options_.notificationCenter->post(didBecomeActiveNotification, this);
}

bool Application::isActive() const { return options_.windowServer->isActive(); }

bool Application::holdsLock() const { return launch_->lock && launch_->lock->isHeld(); }

bool Application::isListening() const { return launch_->receiver && launch_->receiver->isListening(); }

void Application::finishLaunching() {
  if (launching_) return;
  launching_ = true;
  // Kept past its machine: nothing launches, so nothing is locked or
  // listened on, and the delegate hears of no launch.
  if (options_.mainLoop.expired()) return;
  const std::string& id = options_.bundleIdentifier;
  if (!id.empty()) {
    launch_->lock = ProcessLock::acquire(id, options_.runtimeFolder);
    if (launch_->lock->status() == ProcessLock::Status::failed) {
      applicationLog().error("running without the app's lock: {}", {pub(launch_->lock->failureReason())});
    }
    if (launch_->lock->isHeld()) {
      launch_->receiver = std::make_unique<URLReceiver>(URLReceiver::Options{
          .socketPath = appSocketPath(id, options_.runtimeFolder),
          .trustedSender = options_.finderExtensionHost,
          .loop = options_.mainLoop,
          .onURL = [this](const std::string& url) { openURLs({url}); },
          .onActivate = [this] { activate(true); },
      });
    }
  }
  if (auto delegate = delegate_.lock()) delegate->applicationDidFinishLaunching();
  launched_ = true;
}

void Application::holdSignalsAtStart() { SignalRelay::holdAtStart({SIGTERM, SIGINT, SIGHUP, SIGUSR1}); }

int Application::run() {
  if (ran_) throw std::logic_error("an application runs once");
  ran_ = true;
  const WeakRunLoop loop = options_.mainLoop;
  // Kept past its machine: there is nothing to launch or run, and no signal
  // is taken from whatever the process does next.
  if (loop.expired()) return exitStatus_;
  running_ = true;
  // The handlers only wake the main loop; the work happens there, in every
  // common mode, so also while a menu is open. A terminal closing (SIGHUP)
  // ends the app as a quit does, with its quit steps.
  auto ending = loop.addSource([this] { terminate(); }, RunLoop::commonModes);
  auto printing = loop.addSource([this] { printStatusMenus(); }, RunLoop::commonModes);
  std::vector<Subscription> signals;
  for (const int ends : {SIGTERM, SIGINT, SIGHUP}) {
    signals.push_back(SignalRelay::observe(ends, [ending] { ending->signal(); }));
  }
  signals.push_back(SignalRelay::observe(SIGUSR1, [printing] { printing->signal(); }));

  finishLaunching();
  {
    // Taken while the loop runs, and held again before the observers go: a
    // late signal waits for the exit rather than ending the process midway.
    const Subscription taking = SignalRelay::unblock({SIGTERM, SIGINT, SIGHUP, SIGUSR1});
    while (!terminated_ && !loop.expired()) loop.run([this] { return terminated_; });
  }
  signals.clear();
  ending->invalidate();
  printing->invalidate();
  // The next copy may start as soon as this one stops listening.
  launch_->receiver.reset();
  launch_->lock.reset();
  running_ = false;
  return exitStatus_;
}

void Application::terminate(int exitStatus) {
  if (terminating_) return;
  terminating_ = true;
  exitStatus_ = exitStatus;
  applicationLog().info("the app terminates");
  if (auto delegate = delegate_.lock()) delegate->applicationWillTerminate();
  terminated_ = true;
  if (running_) options_.mainLoop.stop();
}

bool Application::isOpenable(const std::string& url) const {
  if (url.size() > maximumURLSize) return false;
  const auto parsed = UrlComponents::parse(url);
  if (!parsed) return false;
  return std::find(options_.urlSchemes.begin(), options_.urlSchemes.end(), parsed->scheme) != options_.urlSchemes.end();
}

void Application::openURLs(const std::vector<std::string>& urls) {
  std::vector<std::string> taken;
  for (const std::string& url : urls) {
    if (!launched_) {
      applicationLog().notice("dropped a URL that came before the launch ended");
    } else if (terminating_) {
      applicationLog().notice("dropped a URL that came while the app ends");
    } else if (!isOpenable(url)) {
      applicationLog().notice("dropped a URL the app does not open ({} bytes)", {pub(std::to_string(url.size()))});
    } else {
      taken.push_back(url);
    }
  }
  if (taken.empty()) return;
  if (auto delegate = delegate_.lock()) delegate->applicationOpenURLs(taken);
}

void Application::printStatusMenus() {
  StatusBar::Control& bar = controlOf(*options_.statusBar);
  for (const auto& item : bar.items()) {
    if (!bar.openMenu(*item)) continue;
    const std::string text = menuText(bar.textRows(*item));
    bar.closeMenu(*item);
    options_.print(text);
  }
}

bool Application::Control::reopen(bool hasVisibleWindows) {
  auto delegate = app_.delegate_.lock();
  return delegate ? delegate->applicationShouldHandleReopen(hasVisibleWindows) : true;
}

}  // namespace platform
