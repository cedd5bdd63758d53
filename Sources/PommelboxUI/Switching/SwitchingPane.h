#pragma once
// The settings pane of input-source switching: the rules, the Mac's input
// sources, typo correction and the input method, in that order under one
// title, each section given its own piece. Typo correction's and the input
// method's sections are views their modules make in the pane's slots
// (PaneParts.h), over the app's privacy panes; a feature left out of this
// build leaves out its section and the divider above it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/View.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxUI/Features/PaneParts.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class SwitchingModel;

struct SwitchingPaneContent {
  // The rules and their editing.
  std::shared_ptr<SwitchingModel> switching;
  std::vector<InputSourceInfo> sources;
  std::optional<std::string> currentSourceID;
  // The sections of the features drawn below the sources; none: left out.
  std::optional<platform::views::View> typoCorrection;
  std::optional<platform::views::View> inputMethod;
};

// The other features' sections, each made over what the sections'
// permission buttons open.
struct SwitchingPaneSlots {
  static constexpr PaneSlot<platform::views::View, PrivacyPanes> typoCorrection{"switching.typoCorrection"};
  static constexpr PaneSlot<platform::views::View, PrivacyPanes> inputMethod{"switching.inputMethod"};
};

platform::views::View SwitchingPane(const SwitchingPaneContent& content);

}  // namespace pommelbox
