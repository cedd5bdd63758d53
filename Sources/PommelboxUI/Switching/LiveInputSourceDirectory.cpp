/*
 * Forwards source queries to the catalogue and turns the registry's selected-source notification
 * into onSelectedChanged, delivered on the given main queue.
 */
#include "PommelboxUI/Switching/LiveInputSourceDirectory.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/InputSources/InputSourceRegistry.h"

namespace pommelbox {

LiveInputSourceDirectory::LiveInputSourceDirectory(std::shared_ptr<platform::InputSourceRegistry> registry,
                                                   platform::WeakDispatchQueue mainQueue)
    : catalog_(std::move(registry)), mainQueue_(mainQueue) {}

std::vector<InputSourceInfo> LiveInputSourceDirectory::enabledSources() const {
  return catalog_.enabledKeyboardSources();
}

std::optional<std::string> LiveInputSourceDirectory::currentID() const { return catalog_.currentID(); }

void LiveInputSourceDirectory::startObserving() {
  // An active token is the only guard against registering twice.
  if (token_.isActive()) return;
  token_ = catalog_.registry().notificationCenter().addObserver(
      platform::InputSourceRegistry::selectedSourceChangedNotification, nullptr, mainQueue_,
      [weak = weak_from_this()](const platform::Notification&) {
        // The call is skipped when the directory is already gone or the callback was never set.
        if (const auto directory = weak.lock(); directory && directory->onSelectedChanged)
          directory->onSelectedChanged();
      });
}

}  // namespace pommelbox
