#pragma once
// The tool features as far as this build has them: ProController with the
// hot keys of the window actions and of focus dimming, which the model
// holds for the panes and the other features' hot keys keep clear of. They
// take no part in the start, the retry or the quit yet.

#include <memory>

#include "PommelboxUI/App/AppFeature.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class ProController;

class ToolFeatures final : public AppFeature {
 public:
  struct Context {
    std::shared_ptr<platform::DefaultsDomain> defaults;
  };

  explicit ToolFeatures(const Context& context);
  ~ToolFeatures() override;

  std::string_view name() const override { return "toolFeatures"; }
  void contribute(AppModel::Dependencies& model) override { model.pro = controller_; }

  const std::shared_ptr<ProController>& controller() const { return controller_; }

 private:
  std::shared_ptr<ProController> controller_;
};

}  // namespace pommelbox
