#pragma once
// The control face of the simulated Workspace: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/AppKit/Workspace.h"

namespace platform {

class Workspace::Control {
 public:
  // The control face of `workspace`.
  static Control& of(Workspace& workspace) { return *workspace.control_; }
  explicit Control(Workspace& workspace) : workspace_(workspace) {}

  // The session.
  void willSleep();
  void didWake();
  // The displays go to sleep and wake, the machine staying awake.
  void screensSleep();
  void screensWake();
  void sessionResignActive();
  void sessionBecomeActive();
  void lockScreen();
  void unlockScreen();

  // Starts a simulated application (running, whatever `app` says); one
  // without a process id gets a fresh one, above any real process id. One
  // with the id of a simulated application replaces it. Answers it as the
  // workspace lists it.
  RunningApplication launch(RunningApplication app);
  // Brings an application to the front and answers it; none: no application
  // in front (as when the desktop has the focus). An application with a
  // process id is that process (launched when the workspace does not know
  // it); one without is the running simulated application of that bundle
  // identifier and name, launched when there is none. When the front
  // application changes to another, observers get the did-activate
  // notification with it.
  std::optional<RunningApplication> setFrontmostApplication(std::optional<RunningApplication> app);
  // A simulated application ends: no longer listed, found by process id as
  // terminated; it leaves the front.
  void quit(std::int32_t processIdentifier);
  // A simulated application vanishes: not found by process id either.
  void remove(std::int32_t processIdentifier);

  // What this process asked of the applications, oldest first.
  struct Activation {
    std::int32_t processIdentifier = 0;
    ActivationOptions options;
    bool operator==(const Activation&) const = default;
  };
  std::vector<Activation> activations() const;
  // Process ids of the applications asked to terminate (and, for the
  // product's programs, signalled).
  std::vector<std::int32_t> terminationRequests() const;
  std::vector<std::string> openedURLs() const;
  // The same URLs with the configuration each was opened with.
  struct Opening {
    std::string url;
    OpenConfiguration configuration;
    bool operator==(const Opening&) const = default;
  };
  std::vector<Opening> openings() const;
  // One entry per reveal: the paths selected.
  std::vector<std::vector<std::string>> revealed() const;
  // Returns once every URL, file and reveal handed on so far (by the app's
  // own workspace) has been handed over and its desktop program has ended,
  // as destroying the workspace does not wait for the desktop.
  void finishDesktopJobs();

  // An application installed at `path` (a program, when the workspace
  // launches applications); an empty path uninstalls it.
  void installApplication(const std::string& bundleIdentifier, const std::string& path);
  struct OpenedFolder {
    std::string folder;
    std::string application;
    bool operator==(const OpenedFolder&) const = default;
  };
  // Every folder opened with an application, oldest first.
  std::vector<OpenedFolder> openedFolders() const;

  // The user's reduce-motion setting; a change is announced with the
  // display-options notification.
  void setReduceMotion(bool on);

 private:
  Workspace& workspace_;
};

// The control face of `workspace`, for tests.
inline Workspace::Control& controlOf(Workspace& workspace) { return Workspace::Control::of(workspace); }

}  // namespace platform
