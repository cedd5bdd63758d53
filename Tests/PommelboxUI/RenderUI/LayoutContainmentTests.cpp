#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/RenderUI/RenderFixture.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "Support/LayoutContainment.h"

namespace pommelbox {
namespace {

namespace views = platform::views;

// What the app shows stays inside its cards, scroll views and window, and
// its texts are whole or end in an ellipsis: every picture of the render
// tool at its own size, and every settings pane in the window at its
// smallest, in both languages. Geometry does not depend on the appearance,
// so light is enough.
class LayoutContainmentTest : public render_test::RenderFixture {
 protected:
  void expectContained(views::ViewHost& host, const std::string& what) {
    for (const std::string& fault : layout_checks::containmentFaults(host)) ADD_FAILURE() << what << ": " << fault;
  }
};

TEST_F(LayoutContainmentTest, EveryShotKeepsItsViewsInside) {
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    RenderUI::Previews previews(context(), services_->workspace());
    for (const RenderUI::Shot& shot : previews.shots()) {
      views::ViewHost host(shot.size, [view = shot.build()] { return view; });
      expectContained(host, shot.name + " (" + std::string(toRaw(language)) + ")");
    }
    previews.removeMadeFolders();
  }
}

// Over the model that shows the most: five rules, the shortcut rule warning
// that it needs Accessibility, the diagnostics with their recording.
TEST_F(LayoutContainmentTest, EveryPaneKeepsItsViewsInsideTheSmallestWindow) {
  const views::Size smallest{SettingsView::minimumWidth, SettingsWindowController::minimumContentHeight};
  std::vector<std::string> made;
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    for (const SettingsPane pane : allSettingsPanes) {
      std::shared_ptr<AppModel> model;
      if (pane == SettingsPane::diagnostics) {
        model = PreviewData::diagnostics(context(&made), true);
      } else {
        PreviewData::ModelArguments arguments;
        arguments.shortcut = ShortcutStatus::unavailable;
        arguments.withShortcutRule = true;
        model = PreviewData::makeModel(context(&made), arguments);
      }
      auto navigation = std::make_shared<SettingsNavigation>(pane);
      SettingsView::Services services;
      services.workspace = services_->workspace();
      const PaneTable panes = PreviewData::panes(context(&made), model);
      views::ViewHost host(smallest,
                           [&] { return views::component<SettingsView>(model, navigation, services, panes); });
      expectContained(host, std::string(toRaw(pane)) + " (" + std::string(toRaw(language)) + ")");
    }
  }
}

}  // namespace
}  // namespace pommelbox
