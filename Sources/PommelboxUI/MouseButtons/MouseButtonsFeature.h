#pragma once
// The switch for the fourth and fifth mouse buttons as Back and Forward:
// the mouse-button tap under one MouseButtonsSetting. The permission retry
// refreshes it every 2 s while its tap waits for Accessibility.

#include <memory>

#include "PommelboxUI/Features/AppFeature.h"

namespace pommelbox {

class FeatureServices;
class MouseButtonsSetting;

class MouseButtonsFeature final : public AppFeature {
 public:
  // Built over the app's services (FeatureServices.h).
  static std::shared_ptr<MouseButtonsFeature> create(const FeatureServices& services);
  ~MouseButtonsFeature() override;

  std::string_view name() const override { return "mouseButtons"; }
  Steps steps() const override { return {.retry = RetryStep::anyOrder}; }
  void addPaneParts(PaneParts& parts) const override { addPaneParts(parts, setting_); }
  void retryIfPermitted() override;

  const std::shared_ptr<MouseButtonsSetting>& setting() const { return setting_; }

  // The Pointer pane's mouse-buttons card, over `setting`.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<MouseButtonsSetting> setting);

 private:
  explicit MouseButtonsFeature(const FeatureServices& services);

  std::shared_ptr<MouseButtonsSetting> setting_;
};

}  // namespace pommelbox
