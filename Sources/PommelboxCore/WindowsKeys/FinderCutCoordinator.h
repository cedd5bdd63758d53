#pragma once
// The bookkeeping of cut and paste of files in Finder, between the Windows
// keys tap (which asks it what to send for Control+X, Control+V and
// Control+C in Finder) and the pasteboard. The Windows-keys settings
// controller forwards every change of the frontmost app, resets it when the
// feature is switched, and sets `onArmed` to show its notice.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "PommelboxCore/WindowsKeys/FinderCutTracker.h"

namespace platform {
class WeakDispatchQueue;
}  // namespace platform

namespace pommelbox {

class TextEditingProbing;

class FinderCutHandling {
 public:
  virtual ~FinderCutHandling() = default;
  // Control+X: true when it is a cut of files, to be sent as Command+C.
  virtual bool cutPressed() = 0;
  // Control+V: `move` when it completes a cut, to be sent as
  // Command+Option+V.
  virtual FinderCutTracker::PasteMode pastePressed() = 0;
  // Control+C: an ordinary copy ends any cut.
  virtual void copyPressed() = 0;
};

// The pasteboard as the cut needs it: never its contents, only whether it
// changed and whether it holds files.
class PasteboardReading {
 public:
  virtual ~PasteboardReading() = default;
  virtual std::int64_t changeCount() const = 0;
  virtual bool containsFileURLs() const = 0;
};

class FinderCutCoordinator final : public FinderCutHandling, public std::enable_shared_from_this<FinderCutCoordinator> {
 public:
  using Clock = std::function<double()>;
  // Runs the job once, the given seconds from now.
  using Schedule = std::function<void(double seconds, std::function<void()> job)>;

  // `clock` is the system uptime in the app. Own it by a shared_ptr: the
  // settle job refers to it weakly.
  FinderCutCoordinator(std::shared_ptr<PasteboardReading> pasteboard, std::shared_ptr<TextEditingProbing> textProbe,
                       Clock clock, Schedule schedule);
  // The schedule of the app: delayed jobs on its main queue.
  static Schedule onQueue(platform::WeakDispatchQueue queue);

  bool isArmed() const { return tracker_.isArmed(); }
  const FinderCutTracker& tracker() const { return tracker_; }

  // With a text field focused (renaming a file) Control+X cuts text: no
  // cut of files, and any earlier one is dropped.
  bool cutPressed() override;
  // A paste into a text field (Finder's search field) leaves an armed cut
  // for a later paste into the file list.
  FinderCutTracker::PasteMode pastePressed() override;
  void copyPressed() override;

  void reset();
  void frontmostChanged(std::optional<std::string_view> bundleID);

  // Called when a cut becomes armed.
  std::function<void()> onArmed;

 private:
  void settle(std::int64_t token);

  FinderCutTracker tracker_;
  std::shared_ptr<PasteboardReading> pasteboard_;
  std::shared_ptr<TextEditingProbing> textProbe_;
  Clock clock_;
  Schedule schedule_;
};

}  // namespace pommelbox
