#pragma once
// Watches the pointer for the drawer through the application framework's
// event monitors: a global and a local monitor for each kind of event, so
// that nothing is missed whichever application is in front. The local
// monitors pass every event on unchanged.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Foundation/Passkey.h"
#include "PommelboxUI/Drawer/PointerWatching.h"

namespace pommelbox {

class PointerWatcher final : public PointerWatching {
 public:
  static std::shared_ptr<PointerWatcher> create(std::shared_ptr<platform::EventMonitors> events);
  PointerWatcher(platform::Passkey<PointerWatcher>, std::shared_ptr<platform::EventMonitors> events);
  ~PointerWatcher() override;
  PointerWatcher(const PointerWatcher&) = delete;
  PointerWatcher& operator=(const PointerWatcher&) = delete;

  // Replaces whatever was installed. Moves (and left-button drags) are
  // watched only with `trackMoves`; a left-button release then also counts
  // as a move, after `onUp`, so a drop ends with a fresh look at the pointer.
  void start(bool trackMoves, std::function<void()> onMove, std::function<void()> onDown,
             std::function<void()> onUp) override;
  void stop() override;

  // Files are being dragged: the left button is held while `drag`, the
  // drag pasteboard, offers file URLs.
  static bool isDraggingFiles(const platform::EventMonitors& events, const platform::Pasteboard& drag);

  // The installed monitors, in installation order.
  const std::vector<platform::EventMonitorToken>& monitors() const { return monitors_; }

 private:
  void install(platform::EventMask mask, const std::function<void()>& action);

  std::shared_ptr<platform::EventMonitors> events_;
  std::vector<platform::EventMonitorToken> monitors_;
};

}  // namespace pommelbox
