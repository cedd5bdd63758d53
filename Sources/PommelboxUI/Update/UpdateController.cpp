#include "PommelboxUI/Update/UpdateController.h"

#include <mutex>
#include <stdexcept>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/Network/HttpTransport.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxCore/Update/VersionCompare.h"

namespace pommelbox {

namespace {

const platform::Logger& updateLog() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "update"};
  return log;
}

}  // namespace

struct UpdateController::Outbox {
  std::mutex lock;
  // Synchronous: outcomes are taken at once, on the checking thread.
  platform::DeliveryQueue mainQueue = nullptr;
  bool closed = false;

  void post(std::function<void()> job) {
    if (mainQueue.isSynchronous()) {
      job();
      return;
    }
    const std::lock_guard guard(lock);
    if (!closed) mainQueue.deliver(std::move(job));
  }
};

bool isChecking(const UpdateController::State& state) {
  return std::holds_alternative<UpdateController::Checking>(state);
}

const LatestRelease* availableRelease(const UpdateController::State& state) {
  const auto* available = std::get_if<UpdateController::Available>(&state);
  return available ? &available->release : nullptr;
}

std::shared_ptr<UpdateController> UpdateController::create(Dependencies dependencies) {
  if (!dependencies.checker) throw std::invalid_argument("the update controller needs a checker");
  if (!dependencies.defaults) throw std::invalid_argument("the update controller needs a defaults domain");
  if (!dependencies.now) dependencies.now = &platform::wallClockNow;
  std::shared_ptr<platform::DispatchQueue> checkQueue;
  if (!dependencies.background) {
    if (!dependencies.mainQueue.isSynchronous()) {
      checkQueue = std::make_shared<platform::DispatchQueue>("pommelbox.update.check");
      dependencies.background = [queue = checkQueue.get()](std::function<void()> job) { queue->async(std::move(job)); };
    } else {
      dependencies.background = [](std::function<void()> job) { job(); };
    }
  }
  return std::make_shared<UpdateController>(platform::Passkey<UpdateController>{}, std::move(dependencies),
                                            std::move(checkQueue));
}

std::shared_ptr<UpdateController> UpdateController::ephemeral() {
  // In memory, so it can never write into the user's real settings.
  return create({.currentVersion = "0.0.0",
                 .checker = std::make_shared<NoUpdateChecker>(),
                 .defaults = platform::DefaultsDomain::ephemeral("pommelbox.update." + platform::newUuidString())});
}

UpdateController::UpdateController(platform::Passkey<UpdateController>, Dependencies dependencies,
                                   std::shared_ptr<platform::DispatchQueue> checkQueue)
    : currentVersion_(std::move(dependencies.currentVersion)),
      checker_(std::move(dependencies.checker)),
      defaults_(std::move(dependencies.defaults)),
      outbox_(std::make_shared<Outbox>()),
      workspace_(std::move(dependencies.workspace)),
      now_(std::move(dependencies.now)),
      background_(std::move(dependencies.background)),
      settings_(this, defaults_),
      checkQueue_(std::move(checkQueue)) {
  outbox_->mainQueue = dependencies.mainQueue;
}

UpdateController::~UpdateController() {
  {
    const std::lock_guard guard(outbox_->lock);
    outbox_->closed = true;
  }
  // A check may be waiting on the network, and nothing should wait for it
  // here (at quit least of all). The queue's last job lets go of it, and a
  // queue let go of by its own job ends its thread without waiting.
  if (checkQueue_) {
    platform::DispatchQueue& queue = *checkQueue_;
    queue.async([last = std::move(checkQueue_)] {});
  }
}

void UpdateController::setAutoCheck(bool enabled) { settings_.autoCheck.set(enabled); }

void UpdateController::check(bool manual, std::function<void()> done) {
  if (isChecking(state_.get())) {
    if (done) done();
    return;
  }
  const State previous = state_.get();
  state_.set(Checking{});

  background_(
      [weak = weak_from_this(), checker = checker_, outbox = outbox_, manual, previous, done = std::move(done)] {
        std::optional<LatestRelease> release;
        // What went wrong is neither shown nor logged: the feed's body may be
        // in it, and the state says all the user needs. Anything else the
        // checker throws is a fault of the program and is not hidden here.
        try {
          release = checker->latest();
        } catch (const platform::network::UrlError&) {
        } catch (const platform::json::DecodeError&) {}
        outbox->post([weak, release = std::move(release), manual, previous, done] {
          if (const auto self = weak.lock()) self->finish(release, manual, previous);
          if (done) done();
        });
      });
}

void UpdateController::finish(const std::optional<LatestRelease>& release, bool manual, const State& previous) {
  if (!release) {
    state_.set(manual ? State(Failed{}) : previous);
    return;
  }
  if (!defaults_->set(lastCheckKey, platform::PlistDate{now_()})) {
    updateLog().error("could not store the time of the update check");
  }
  if (VersionCompare::isNewer(release->version, currentVersion_)) {
    state_.set(Available{*release});
  } else {
    state_.set(UpToDate{});
  }
}

void UpdateController::checkIfDue(std::function<void()> done) {
  if (!settings_.autoCheck.get()) {
    if (done) done();
    return;
  }
  if (const auto stored = defaults_->object(lastCheckKey)) {
    if (const auto last = stored->dateValue()) {
      const double elapsed = now_() - last->secondsSince1970;
      // A last check in the future says the clock was set back since: due.
      if (elapsed >= 0 && elapsed < automaticCheckInterval) {
        if (done) done();
        return;
      }
    }
  }
  check(false, std::move(done));
}

void UpdateController::openDownload() {
  const LatestRelease* release = availableRelease(state_.get());
  if (release == nullptr || !release->isTrustedURL() || !workspace_) return;
  workspace_->open(release->url);
}

}  // namespace pommelbox
