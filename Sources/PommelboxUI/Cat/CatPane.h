#pragma once
// The Cat tab of the settings window: the cat's switch, a note while the
// system holds motion back, and the options (badge, hourly chime, hiding
// during focus dimming, back to the default place), disabled while the cat
// is off. Every change goes through the settings' setters.

#include <functional>
#include <memory>

#include "Platform/Views/Component.h"

namespace pommelbox {

class CatSettings;

class CatPane final : public platform::views::Component {
 public:
  struct Content {
    std::shared_ptr<CatSettings> settings;
    std::function<void()> resetPosition;
    // Read each time the tab is built; none: motion is never limited.
    std::function<bool()> motionLimited;
  };

  explicit CatPane(Content content);
  platform::views::View body() override;

 private:
  Content content_;
};

}  // namespace pommelbox
