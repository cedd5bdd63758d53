#pragma once
// Whether a newer release of the app exists, as the About and General panes
// show it: the newest entry of the maker's feed compared with the running
// version, published as one of five states.
//
// A check asks the checker on a serial background queue (the live checker
// blocks on the network) and takes the outcome back on the main queue; the
// main thread stays free meanwhile. Only one check runs at a time: a request
// made while one runs is dropped, because the test for `checking` and the
// move into it happen in one go on the main thread.
//
// A successful check, manual or automatic, stores its moment under
// "updateLastCheck"; a failure stores nothing and says nothing: a manual
// check ends in `failed`, an automatic one puts back the state it found, so a
// failed background check changes nothing the user sees. An automatic check
// runs while "updateAutoCheck" is on and the last successful check is
// 72,000 s old or more, or lies in the future (a clock once set ahead must
// not hold automatic checks back for years).
//
// Nothing is downloaded or installed: openDownload() hands the address of an
// available release to the workspace (the user's browser), and only an
// https address on the maker's domain.
//
// Everything here runs on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/Update/LatestRelease.h"
#include "PommelboxUI/Update/UpdateSettings.h"

namespace platform {
class DefaultsDomain;
class Workspace;
}  // namespace platform

namespace pommelbox {

class UpdateChecking;

class UpdateController final : public platform::ObservableObject,
                               public std::enable_shared_from_this<UpdateController> {
 public:
  // The last successful check found this newer release.
  struct Available {
    LatestRelease release;
    bool operator==(const Available&) const = default;
  };
  struct Idle {  // no check has ended since launch
    bool operator==(const Idle&) const = default;
  };
  struct Checking {
    bool operator==(const Checking&) const = default;
  };
  struct UpToDate {
    bool operator==(const UpToDate&) const = default;
  };
  struct Failed {  // the last manual check failed
    bool operator==(const Failed&) const = default;
  };
  using State = std::variant<Available, Idle, Checking, UpToDate, Failed>;

  static constexpr const char* autoCheckKey = UpdateSettings::autoCheckKey;
  static constexpr const char* lastCheckKey = "updateLastCheck";
  // How long a successful check keeps the next automatic one away, in seconds.
  static constexpr double automaticCheckInterval = 72000;

  struct Dependencies {
    std::string currentVersion;
    std::shared_ptr<UpdateChecking> checker;
    std::shared_ptr<platform::DefaultsDomain> defaults;
    // Where outcomes come back. None: the check runs on the calling thread
    // and ends before check() returns (ephemeral(), whose checker never
    // waits). Once the queue is gone, outcomes are dropped.
    platform::DeliveryQueue mainQueue = nullptr;
    // Opens the download; none: nothing opens.
    std::shared_ptr<platform::Workspace> workspace;
    // Seconds since 1970; the system's clock when not given.
    platform::WallClock now;
    // Runs a job off the main thread; when not given, a serial queue of the
    // controller's own (with a main queue), else the calling thread.
    std::function<void(std::function<void()>)> background;
  };

  static std::shared_ptr<UpdateController> create(Dependencies dependencies);
  // Keeps nothing: version "0.0.0", a checker that always fails, an
  // in-memory defaults suite of its own, no workspace; checks run at once.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<UpdateController> ephemeral();
  // A check still running when the controller goes ends unheard, and is not
  // waited for: its own queue's thread ends once the check is over.
  ~UpdateController() override;

  const State& state() const { return state_.get(); }
  bool autoCheck() const { return settings_.autoCheck.get(); }
  const std::string& currentVersion() const { return currentVersion_; }

  // Stores the choice at once; neither starts nor stops a check.
  void setAutoCheck(bool enabled);
  // The automatic-check switch's binding, straight to the stored choice.
  platform::Binding<bool> autoCheckBinding() const { return settings_.autoCheck.binding(); }
  // One check; `done` runs on the main thread once its outcome is published
  // (at once when a check is already running and this one is dropped).
  void check(bool manual, std::function<void()> done = {});
  // An automatic check when one is due; `done` as for check().
  void checkIfDue(std::function<void()> done = {});
  // Opens the available release's address when it is trusted; else nothing.
  void openDownload();

 public:
  UpdateController(platform::Passkey<UpdateController>, Dependencies dependencies,
                   std::shared_ptr<platform::DispatchQueue> checkQueue);

 private:
  // Where a check's outcome goes from the checker's thread. The controller
  // closes it when it goes, so that no outcome is posted to a main queue
  // that may be going too.
  struct Outbox;

  void finish(const std::optional<LatestRelease>& release, bool manual, const State& previous);

  std::string currentVersion_;
  std::shared_ptr<UpdateChecking> checker_;
  std::shared_ptr<platform::DefaultsDomain> defaults_;
  std::shared_ptr<Outbox> outbox_;
  std::shared_ptr<platform::Workspace> workspace_;
  platform::WallClock now_;
  std::function<void(std::function<void()>)> background_;
  platform::Published<State> state_{this, Idle{}};
  UpdateSettings settings_;
  // The queue checks run on when the caller gave none; null otherwise.
  std::shared_ptr<platform::DispatchQueue> checkQueue_;
};

bool isChecking(const UpdateController::State& state);
// The release of an `available` state; null for the others.
const LatestRelease* availableRelease(const UpdateController::State& state);

}  // namespace pommelbox
