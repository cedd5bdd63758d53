#pragma once
// Reports the bundle identifier of the application in front: once when
// started, so that the engine and the features know it before the first
// switch, and on the main queue after every activation. Made through
// create(): the registration holds the observer weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {
class Workspace;
}  // namespace platform

namespace pommelbox {

class FrontmostAppObserver : public std::enable_shared_from_this<FrontmostAppObserver> {
 public:
  static std::shared_ptr<FrontmostAppObserver> create(std::shared_ptr<platform::Workspace> workspace,
                                                      platform::WeakDispatchQueue mainQueue);
  FrontmostAppObserver(platform::Passkey<FrontmostAppObserver>, std::shared_ptr<platform::Workspace> workspace,
                       platform::WeakDispatchQueue mainQueue);
  FrontmostAppObserver(const FrontmostAppObserver&) = delete;
  FrontmostAppObserver& operator=(const FrontmostAppObserver&) = delete;

  // None when no application is in front or it has no bundle identifier.
  // Set it before starting: what arrives while it is unset is dropped.
  std::function<void(const std::optional<std::string>& bundleID)> onChange;

  // Registers with the workspace's notification centre and reports the
  // frontmost application at once; later calls do nothing. The
  // registration ends with the observer.
  void start();

 private:
  std::shared_ptr<platform::Workspace> workspace_;
  platform::WeakDispatchQueue mainQueue_;
  platform::Subscription token_;
};

}  // namespace pommelbox
