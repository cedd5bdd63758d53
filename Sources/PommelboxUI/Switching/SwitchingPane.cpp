#include "PommelboxUI/Switching/SwitchingPane.h"

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Settings/PaneContainer.h"
#include "PommelboxUI/Switching/InputMethodSection.h"
#include "PommelboxUI/Switching/RulesPane.h"
#include "PommelboxUI/Switching/SourcesPane.h"
#include "PommelboxUI/Switching/TypoCorrectionSection.h"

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
