#pragma once
// Control+Shift+Escape: opens the system's Force Quit Applications window by
// asking System Events, through the scripting tool, to press
// Command+Option+Escape.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Foundation/DispatchQueue.h"

namespace pommelbox {

class ForceQuitOpening {
 public:
  virtual ~ForceQuitOpening() = default;
  // Returns at once; the work happens elsewhere.
  virtual void openForceQuit() = 0;
};

// Where an opener tells that an opening failed, for whoever shows it.
class ForceQuitFailureReporting {
 public:
  virtual ~ForceQuitFailureReporting() = default;
  // `handler` runs on the main queue after each opening that failed, in
  // place of the one set before (none: nobody is told). Main thread only.
  virtual void setOnFailure(std::function<void()> handler) = 0;
};

// The tool runs as a child process on the opener's own serial queue, with
// its output to the null device, so a chatty tool cannot fill a pipe and
// stall; one that has not ended after `timeout` seconds is stopped. A tool
// that cannot start, fails (no right to control System Events, say) or
// times out is reported to the setOnFailure() handler on the main queue;
// nothing is retried. Destroying the opener waits for a run in progress.
class LiveForceQuitOpener final : public ForceQuitOpening,
                                  public ForceQuitFailureReporting,
                                  public std::enable_shared_from_this<LiveForceQuitOpener> {
 public:
  static constexpr const char* osascriptPath = "/usr/bin/osascript";
  static constexpr std::string_view script =
      "tell application \"System Events\" to key code 53 using {command down, option down}";

  struct Options {
    std::string program = osascriptPath;
    double timeout = 10.0;
  };

  explicit LiveForceQuitOpener(platform::WeakDispatchQueue mainQueue) : LiveForceQuitOpener(mainQueue, Options{}) {}
  LiveForceQuitOpener(platform::WeakDispatchQueue mainQueue, Options options);
  ~LiveForceQuitOpener() override;
  LiveForceQuitOpener(const LiveForceQuitOpener&) = delete;
  LiveForceQuitOpener& operator=(const LiveForceQuitOpener&) = delete;

  // Runs "<program> -e <script>". Needs the opener to be owned by a
  // shared_ptr, as the failure report refers to it weakly.
  void openForceQuit() override;
  void setOnFailure(std::function<void()> handler) override { onFailure_ = std::move(handler); }

 private:
  platform::WeakDispatchQueue mainQueue_;
  Options options_;
  std::function<void()> onFailure_;  // main thread only
  std::unique_ptr<platform::DispatchQueue> queue_;
};

}  // namespace pommelbox
