#include "PommelboxUI/SwitchingPane.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/InputMethodSection.h"
#include "PommelboxUI/L10n.h"
#include "PommelboxUI/PaneContainer.h"
#include "PommelboxUI/RulesPane.h"
#include "PommelboxUI/SourcesPane.h"
#include "PommelboxUI/TypoCorrectionSection.h"

namespace pommelbox {

using namespace platform::views;

View SwitchingPane(const std::shared_ptr<AppModel>& model) {
  return PaneContainer(L10n::t(L10n::Key::tabSwitching), L10n::t(L10n::Key::rulesSubtitle), true,
                       {
                           component<RulesSection>(model),
                           Divider(),
                           component<SourcesSection>(model),
                           Divider(),
                           component<TypoCorrectionSection>(model),
                           Divider(),
                           component<InputMethodSection>(model),
                       });
}

}  // namespace pommelbox
