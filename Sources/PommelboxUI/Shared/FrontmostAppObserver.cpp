/*
 * Reports the frontmost application's bundle identifier through onChange. It does so once when
 * start runs, then for each activation notification delivered on the main queue.
 */
#include "PommelboxUI/Shared/FrontmostAppObserver.h"

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace pommelbox {

std::shared_ptr<FrontmostAppObserver> FrontmostAppObserver::create(std::shared_ptr<platform::Workspace> workspace,
                                                                   platform::WeakDispatchQueue mainQueue) {
  return std::make_shared<FrontmostAppObserver>(platform::Passkey<FrontmostAppObserver>{}, std::move(workspace),
                                                mainQueue);
}

FrontmostAppObserver::FrontmostAppObserver(platform::Passkey<FrontmostAppObserver>,
                                           std::shared_ptr<platform::Workspace> workspace,
                                           platform::WeakDispatchQueue mainQueue)
    : workspace_(std::move(workspace)), mainQueue_(mainQueue) {}

void FrontmostAppObserver::start() {
  // An active token means start already ran. A second registration would report every switch
  // twice.
  if (token_.isActive()) return;
  token_ = workspace_->notificationCenter().addObserver(
      platform::Workspace::didActivateApplicationNotification, nullptr, mainQueue_,
      [weak = weak_from_this()](const platform::Notification& notification) {
        const auto observer = weak.lock();
        if (!observer || !observer->onChange) return;
        // The activated app is read from the notification itself rather than by asking for the
        // frontmost one again.
        const auto app = observer->workspace_->application(notification);
        observer->onChange(app ? app->bundleIdentifier : std::nullopt);
      });
  // This first report runs directly inside start, not through the main queue.
  if (onChange) {
    const auto front = workspace_->frontmostApplication();
    onChange(front ? front->bundleIdentifier : std::nullopt);
  }
}

}  // namespace pommelbox
