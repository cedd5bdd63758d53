#pragma once
// The app's switch for using the fourth and fifth mouse buttons as Back and
// Forward: it keeps the choice in the defaults ("mouseButtons.backForward")
// and starts or stops the mouse-button tap to match. A tap that cannot
// start (no Accessibility) shows as `needsAccessibility` while the switch
// stays on; the app's 2-second permission retry calls refresh() until the
// tap runs.
//
// Main thread only.

#include <memory>

#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Setting.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class MouseButtonTapControlling;

class MouseButtonsSetting final : public platform::ObservableObject {
 public:
  static constexpr const char* enabledKey = "mouseButtons.backForward";

  // Reads the choice and brings the tap in line with it.
  MouseButtonsSetting(std::shared_ptr<MouseButtonTapControlling> tap,
                      std::shared_ptr<platform::DefaultsDomain> defaults);
  // Keeps nothing: a tap that never runs and an in-memory domain of its own.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<MouseButtonsSetting> ephemeral();

  bool enabled() const { return enabled_(); }
  // The switch is on but the tap did not start.
  bool needsAccessibility() const { return needsAccessibility_.get(); }

  // Stores the choice (also an unchanged one), then refreshes.
  void setEnabled(bool enabled);
  // Starts the tap while on (a running tap stays as it is), stops it while off.
  void refresh();

 private:
  platform::Published<bool> needsAccessibility_{this, false};
  std::shared_ptr<MouseButtonTapControlling> tap_;
  platform::Setting<bool> enabled_;
};

}  // namespace pommelbox
