#pragma once
// The settings pane of input-source switching: the rules, the Mac's input
// sources, typo correction and the input method, in that order under one
// title, each section given its own piece. A feature left out of this build
// (a null controller) leaves out its section and the divider above it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/View.h"
#include "PommelboxCore/InputSourceInfo.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class InputMethodControlling;
class SwitchingModel;
class TypoCorrectionControlling;

struct SwitchingPaneContent {
  // The rules and their editing.
  std::shared_ptr<SwitchingModel> switching;
  std::vector<InputSourceInfo> sources;
  std::optional<std::string> currentSourceID;
  std::shared_ptr<TypoCorrectionControlling> typoCorrection;
  std::shared_ptr<InputMethodControlling> inputMethod;
  // What the two feature cards' permission buttons open.
  PrivacyPanes privacyPanes;
};

platform::views::View SwitchingPane(const SwitchingPaneContent& content);

}  // namespace pommelbox
