/*
 * Registers handlers on the workspace's local and distributed notification centers and on the
 * input-source registry, each delivered on the main queue, and keeps the returned subscriptions.
 * start maps six session notifications to SystemEvent values for onEvent, and the enabled-sources
 * change to onInputSourcesChanged. Each handler holds the observer weakly, so a notification that
 * arrives after it is gone does nothing. The destructor cancels every subscription through stop.
 */
#include "PommelboxCore/System/SystemEventObserver.h"

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/InputSources/InputSourceRegistry.h"

namespace pommelbox {

using platform::Workspace;

SystemEventObserver::SystemEventObserver(std::shared_ptr<Workspace> workspace,
                                         std::shared_ptr<platform::InputSourceRegistry> inputSources,
                                         platform::WeakDispatchQueue mainQueue)
    : workspace_(std::move(workspace)), inputSources_(std::move(inputSources)), mainQueue_(mainQueue) {}

SystemEventObserver::~SystemEventObserver() { stop(); }

void SystemEventObserver::observe(platform::NotificationCenter& center, const char* name,
                                  std::function<void(SystemEventObserver&)> call) {
  // weak_from_this only works when the object is owned by a shared_ptr; otherwise the weak pointer
  // is empty and every delivery is dropped.
  auto token = center.addObserver(name, nullptr, mainQueue_,
                                  [weak = weak_from_this(), call = std::move(call)](const platform::Notification&) {
                                    if (auto observer = weak.lock()) call(*observer);
                                  });
  registrations_.push_back(std::move(token));
}

void SystemEventObserver::start() {
  // A non-empty list means start already ran, and returning keeps a second call from doubling
  // every callback. Because stop clears the list, start can register again afterwards.
  if (!registrations_.empty()) return;
  auto& workspaceCenter = workspace_->notificationCenter();
  auto& distributed = workspace_->distributedCenter();
  // Builds a handler that reads onEvent only at delivery time, so the callback may be set or
  // replaced after start.
  const auto event = [](SystemEvent e) {
    return [e](SystemEventObserver& o) {
      if (o.onEvent) o.onEvent(e);
    };
  };
  observe(workspaceCenter, Workspace::willSleepNotification, event(SystemEvent::willSleep));
  observe(workspaceCenter, Workspace::didWakeNotification, event(SystemEvent::didWake));
  observe(workspaceCenter, Workspace::sessionDidResignActiveNotification, event(SystemEvent::sessionResigned));
  observe(workspaceCenter, Workspace::sessionDidBecomeActiveNotification, event(SystemEvent::sessionBecameActive));
  observe(distributed, Workspace::screenIsLockedNotification, event(SystemEvent::screenLocked));
  observe(distributed, Workspace::screenIsUnlockedNotification, event(SystemEvent::screenUnlocked));
  observe(inputSources_->notificationCenter(), platform::InputSourceRegistry::enabledSourcesChangedNotification,
          [](SystemEventObserver& o) {
            if (o.onInputSourcesChanged) o.onInputSourcesChanged();
          });
}

void SystemEventObserver::stop() {
  for (auto& r : registrations_) r.cancel();
  registrations_.clear();
}

}  // namespace pommelbox
