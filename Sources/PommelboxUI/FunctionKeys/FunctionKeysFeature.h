#pragma once
// The function-key switch: the Mac's function-key mode and the remapper of
// external keyboards under one FunctionKeysSetting, which reads the mode
// and brings the keyboards in line with it once, as it is built. It shows
// and carries out the status menu's row, and fills in the Keyboard pane's
// card.

#include <memory>

#include "PommelboxUI/Features/AppFeature.h"

namespace pommelbox {

class FeatureServices;
class FunctionKeysSetting;

class FunctionKeysFeature final : public AppFeature {
 public:
  // Built over the app's services (FeatureServices.h); its row added to
  // the status menu there.
  static std::shared_ptr<FunctionKeysFeature> create(const FeatureServices& services);
  ~FunctionKeysFeature() override;

  std::string_view name() const override { return "functionKeys"; }
  void addPaneParts(PaneParts& parts) const override;

  const std::shared_ptr<FunctionKeysSetting>& setting() const { return setting_; }

 private:
  explicit FunctionKeysFeature(const FeatureServices& services);

  std::shared_ptr<FunctionKeysSetting> setting_;
};

}  // namespace pommelbox
