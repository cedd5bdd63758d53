#include "PommelboxUI/App/ToolFeatures.h"

#include "PommelboxUI/Pro/ProController.h"

namespace pommelbox {

ToolFeatures::ToolFeatures(const Context& context) : controller_(std::make_shared<ProController>(context.defaults)) {}

ToolFeatures::~ToolFeatures() = default;

}  // namespace pommelbox
