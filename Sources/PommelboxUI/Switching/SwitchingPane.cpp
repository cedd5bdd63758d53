/*
 * Lays out the switching pane under one title. The rules and sources sections are always shown.
 * Typo correction and input method are shown only when their optional views are present.
 */
#include "PommelboxUI/Switching/SwitchingPane.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/Switching/RulesPane.h"
#include "PommelboxUI/Switching/SourcesPane.h"

namespace pommelbox {

using namespace platform::views;

View SwitchingPane(const SwitchingPaneContent& content) {
  std::vector<View> sections{
      component<RulesSection>(content.switching),
      Divider(),
      SourcesSection(content.sources, content.currentSourceID),
  };
  // A divider is pushed only together with its section, so a missing section leaves no stray
  // divider.
  if (content.typoCorrection) {
    sections.push_back(Divider());
    sections.push_back(*content.typoCorrection);
  }
  if (content.inputMethod) {
    sections.push_back(Divider());
    sections.push_back(*content.inputMethod);
  }
  return PaneContainer(L10n::t(L10n::Key::tabSwitching), L10n::t(L10n::Key::rulesSubtitle), true, std::move(sections));
}

}  // namespace pommelbox
