/*
 * Installs and removes the drawer's pointer monitors. start() first clears the old set, then for
 * each event mask it needs, install() asks for a global and a local monitor that call the same
 * action. Every token received is kept, so that stop() and the destructor can remove them all.
 */
#include "PommelboxUI/Drawer/PointerWatcher.h"

#include <optional>
#include <string>
#include <utility>

namespace pommelbox {

using platform::AppEvent;
using platform::EventType;
using platform::maskBit;

std::shared_ptr<PointerWatcher> PointerWatcher::create(std::shared_ptr<platform::EventMonitors> events) {
  return std::make_shared<PointerWatcher>(platform::Passkey<PointerWatcher>{}, std::move(events));
}

PointerWatcher::PointerWatcher(platform::Passkey<PointerWatcher>, std::shared_ptr<platform::EventMonitors> events)
    : events_(std::move(events)) {}

PointerWatcher::~PointerWatcher() { stop(); }

bool PointerWatcher::isDraggingFiles(const platform::EventMonitors& events, const platform::Pasteboard& drag) {
  // Only the left button's bit is tested, so other buttons held at the same time change nothing.
  if ((events.pressedMouseButtons() & platform::mouse_buttons::left) == 0) return false;
  for (const std::string& type : drag.types())
    if (type == platform::Pasteboard::typeFileURL) return true;
  return false;
}

void PointerWatcher::install(platform::EventMask mask, const std::function<void()>& action) {
  // A monitor the system refuses is simply missing: the drawer then hears
  // less, which is no reason to fail.
  if (auto token = events_->addGlobalMonitor(mask, [action](const AppEvent&) {
        if (action) action();
      })) {
    monitors_.push_back(*token);
  }
  if (auto token = events_->addLocalMonitor(mask, [action](const AppEvent& event) -> std::optional<AppEvent> {
        if (action) action();
        // Handing the event back unchanged lets the application still receive it as usual.
        return event;
      })) {
    monitors_.push_back(*token);
  }
}

void PointerWatcher::start(bool trackMoves, std::function<void()> onMove, std::function<void()> onDown,
                           std::function<void()> onUp) {
  // Clearing first keeps a repeated start() from stacking monitors, which would make every action
  // fire twice.
  stop();
  if (trackMoves) install(maskBit(EventType::mouseMoved) | maskBit(EventType::leftMouseDragged), onMove);
  if (trackMoves) {
    // One action wraps both callbacks, so a release always runs onUp before onMove.
    install(maskBit(EventType::leftMouseUp), [onUp, onMove] {
      if (onUp) onUp();
      if (onMove) onMove();
    });
  } else {
    install(maskBit(EventType::leftMouseUp), onUp);
  }
  install(maskBit(EventType::leftMouseDown), onDown);
}

void PointerWatcher::stop() {
  for (const auto token : monitors_) events_->removeMonitor(token);
  monitors_.clear();
}

}  // namespace pommelbox
