#pragma once
// The app's shortcut recorder: while installed it takes every key-down the
// app receives, hands each finished press to its owner as a ShortcutKey
// (Escape alone as none: the user cancelled) and keeps the key away from
// the rest of the app, so neither a focused field, nor a sheet's Return or
// Escape button, nor a menu key equivalent sees it.
//
//   monitor->start([this](std::optional<ShortcutKey> key) {
//     monitor->stop();                  // one press is all most owners want
//     if (key) record(*key);
//   });
//
// It does not stop itself: it calls back for every further press until its
// owner stops it. Key repeats are swallowed without a callback, so holding a
// key gives one capture; a modifier pressed alone sends no key-down, so it
// passes and the recorder waits on. Whether a key is acceptable is the
// owner's business. Escape with any modifier is a capture like any other.
//
// Main thread only; the callback runs from the app's event dispatch.

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Keys/ShortcutKey.h"

namespace pommelbox {

class ShortcutCaptureMonitor final : public platform::ObservableObject {
 public:
  using Callback = std::function<void(std::optional<ShortcutKey>)>;

  explicit ShortcutCaptureMonitor(std::shared_ptr<platform::EventMonitors> monitors);
  // Removes an installed monitor.
  ~ShortcutCaptureMonitor() override;

  // Stops first, then installs a key-down monitor that calls `onCapture`. When
  // the system refuses the monitor, nothing is installed and the callback is
  // never called.
  void start(Callback onCapture);
  // Harmless when nothing is installed.
  void stop();
  bool isInstalled() const { return token_.has_value(); }

 private:
  std::shared_ptr<platform::EventMonitors> monitors_;
  std::optional<platform::EventMonitorToken> token_;
};

}  // namespace pommelbox
