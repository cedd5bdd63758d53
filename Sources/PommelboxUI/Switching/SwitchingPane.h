#pragma once
// The settings pane of input-source switching: the rules, the Mac's input
// sources, typo correction and the input method, in that order under one
// title, each section over the same app model.

#include <memory>

#include "Platform/Views/View.h"

namespace pommelbox {

class AppModel;

platform::views::View SwitchingPane(const std::shared_ptr<AppModel>& model);

}  // namespace pommelbox
