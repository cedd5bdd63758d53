#pragma once
// Connects the desktop cat to the rest of the app: hands it the actions of
// its menu (the settings window, keep-awake, focus dimming), tells it the
// keep-awake and focus state of the tool features and every change of its
// settings, and passes input-source changes on as its badge.
//
// Every change of the tool features or of the cat's settings leads to a
// refresh() on the main queue, after the change has been stored; changes
// that come while a delivery waits ride on it. Nothing is filtered: a
// setter that stores the same value again still reaches the cat.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Subscription.h"

namespace pommelbox {

class CatControlling;
class CatSettings;
class ProController;

class CatCoordinator : public std::enable_shared_from_this<CatCoordinator> {
 public:
  struct Dependencies {
    std::shared_ptr<CatControlling> cat;
    std::shared_ptr<CatSettings> settings;
    std::shared_ptr<ProController> pro;
    // Shows the settings window; none: that action of the cat does nothing.
    std::function<void()> openSettings;
    // Where the changes reach the cat; required (std::invalid_argument
    // without it).
    platform::WeakDispatchQueue mainQueue;
    // Whether the system asks for reduced motion or saves power, either of
    // which holds the cat still; none: neither.
    std::function<bool()> motionLimited;
  };

  // Starts nothing.
  explicit CatCoordinator(Dependencies dependencies);

  const std::shared_ptr<CatSettings>& settings() const { return settings_; }
  const std::shared_ptr<CatControlling>& cat() const { return cat_; }

  // Hands out the actions, starts the cat and follows the changes.
  void start();
  // Ends the subscriptions and stops the cat; its actions stay.
  void stop();
  // The current input source's label: a badge, when the badge is wanted
  // and there is a label to show.
  void inputChanged(const std::optional<std::string>& label);
  void resetPosition();

  // Dependencies::motionLimited, which the Cat pane asks as it is built.
  const std::function<bool()>& motionLimited() const { return motionLimited_; }

 private:
  void refresh();
  void toggleKeepAwake();
  void toggleFocus();

  std::shared_ptr<CatSettings> settings_;
  std::shared_ptr<CatControlling> cat_;
  std::shared_ptr<ProController> pro_;
  std::function<void()> openSettings_;
  platform::WeakDispatchQueue mainQueue_;
  std::function<bool()> motionLimited_;
  std::vector<platform::Subscription> observers_;
};

}  // namespace pommelbox
