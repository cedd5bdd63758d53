#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Features/PaneRegistration.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/RenderUI/RenderFixture.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/GeneralPane.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/Shared/AppIcon.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/UpdatesFeature.h"
#include "Support/ClickReach.h"
#include "Support/ImageAccessibility.h"
#include "Support/LayoutContainment.h"
#include "Support/ManualQueue.h"

namespace pommelbox {
namespace {

namespace views = platform::views;

using Check = std::function<std::vector<std::string>(views::ViewHost&)>;

class ReleaseFeed final : public UpdateChecking {
 public:
  LatestRelease latest() override { return {"9.0", "https://pommelfield.net/9.0.dmg", "Faster switching"}; }
};

// The checks of a laid-out tree, run over every picture of the render tool
// at its own size, over every settings pane in the window at its smallest
// and over what the previews leave out, in both languages. Geometry does
// not depend on the appearance, so light is enough.
class LayoutChecksTest : public render_test::RenderFixture {
 protected:
  void expectNone(const Check& check, views::ViewHost& host, const std::string& what) {
    for (const std::string& fault : check(host)) ADD_FAILURE() << what << ": " << fault;
  }

  void checkEveryShot(const Check& check) {
    for (const L10nLanguage language : allL10nLanguages) {
      L10n::Override texts(language);
      const auto made = std::make_shared<std::vector<std::string>>();
      RenderUI::Previews previews(context(made), services_->workspace());
      for (const RenderUI::Shot& shot : previews.shots()) {
        const RenderUI::Picture picture = shot.build();
        views::ViewHost host(shot.size, [view = picture.view] { return view; });
        expectNone(check, host, shot.name + " (" + std::string(toRaw(language)) + ")");
      }
      removeFolders(*made);
    }
  }

  // Over the models that show the most: five rules, the shortcut rule
  // warning that it needs Accessibility, the diagnostics with their
  // recording.
  void checkEveryPane(const Check& check) {
    const views::Size smallest{SettingsView::minimumWidth, SettingsWindowController::minimumContentHeight};
    // Every pane the modules register.
    const std::vector<SettingsPane> every = panesIn(PreviewData::panes(PreviewData::makeModels(context(), {})));
    ASSERT_FALSE(every.empty());
    for (const L10nLanguage language : allL10nLanguages) {
      L10n::Override texts(language);
      for (const SettingsPane& pane : every) {
        PreviewData::Models models;
        if (pane == SettingsPane::diagnostics) {
          models = PreviewData::diagnostics(context(), true);
        } else {
          PreviewData::ModelArguments arguments;
          arguments.machine.shortcutTapUnavailable = true;
          arguments.withShortcutRule = true;
          models = PreviewData::makeModels(context(), arguments);
        }
        auto navigation = std::make_shared<SettingsNavigation>(pane);
        SettingsView::Services services;
        services.workspace = services_->workspace();
        services.appIcon = icon();
        const PaneTable panes = PreviewData::panes(models);
        views::ViewHost host(smallest, [&] { return views::component<SettingsView>(navigation, services, panes); });
        expectNone(check, host, std::string(toRaw(pane)) + " (" + std::string(toRaw(language)) + ")");
      }
    }
  }

  // What the previews never show: a release available, on the General
  // pane's banner and the About pane's status row, beside the app's icon
  // and the way into What's New.
  void checkWhatThePreviewsLeaveOut(const Check& check) {
    testing_support::ManualQueue background;
    const auto updates = UpdateController::create({.currentVersion = "1.4.0",
                                                   .checker = std::make_shared<ReleaseFeed>(),
                                                   .defaults = platform::DefaultsDomain::ephemeral("checks.updates"),
                                                   .background = background.scheduler()});
    updates->check(true);
    background.runAll();
    ASSERT_TRUE(availableRelease(updates->state()));
    ASSERT_TRUE(icon()) << "the app's icon is among the assets";
    for (const L10nLanguage language : allL10nLanguages) {
      L10n::Override texts(language);
      const std::string in = " (" + std::string(toRaw(language)) + ")";
      PaneParts parts;
      UpdatesFeature::addPaneParts(parts, updates);
      const GeneralPaneContent general{.launchAtLogin = views::Binding<bool>::stored(true),
                                       .showSourceLabel = views::Binding<bool>::stored(true),
                                       .updateBanner = parts.take(GeneralPaneSlots::updateBanner)(),
                                       .updateAutoCheck = parts.take(GeneralPaneSlots::updateAutoCheck)()};
      views::ViewHost generalHost(detail, [&general] { return GeneralPane(general); });
      expectNone(check, generalHost, "general with a release available" + in);
      const AboutPaneContent about{.version = "1.4.0",
                                   .updateStatus = parts.take(AboutPaneSlots::updateStatus)(),
                                   .whatsNewAvailable = [] { return true; },
                                   .showWhatsNew = [] {}};
      views::ViewHost aboutHost(detail, [&about, this] { return views::component<AboutPane>(about, icon()); });
      expectNone(check, aboutHost, "about with a release available" + in);
    }
  }

  // The pane beside the sidebar in the smallest window.
  const views::Size detail{SettingsView::minimumWidth - SettingsView::sidebarWidth - 1,
                           SettingsWindowController::minimumContentHeight};

  std::shared_ptr<const views::Bitmap> icon() { return AppIcon::load(std::string(POMMELBOX_SOURCE_DIR) + "/Assets"); }
};

// What the app shows stays inside its cards, scroll views and window, and
// its texts are whole or end in an ellipsis.
TEST_F(LayoutChecksTest, EveryShotKeepsItsViewsInside) { checkEveryShot(layout_checks::containmentFaults); }

TEST_F(LayoutChecksTest, EveryPaneKeepsItsViewsInsideTheSmallestWindow) {
  checkEveryPane(layout_checks::containmentFaults);
}

TEST_F(LayoutChecksTest, WhatThePreviewsLeaveOutKeepsItsViewsInside) {
  checkWhatThePreviewsLeaveOut(layout_checks::containmentFaults);
}

// A button or tappable row answers a click anywhere in what it shows as
// its own: its padding, the gaps between its parts, the room its row runs
// on for.
TEST_F(LayoutChecksTest, EveryButtonTakesClicksAllOver) {
  checkEveryShot(layout_checks::clickHoles);
  checkEveryPane(layout_checks::clickHoles);
  checkWhatThePreviewsLeaveOut(layout_checks::clickHoles);
}

// No symbol or picture is read out by its name: it is hidden, or says in
// words what it stands for.
TEST_F(LayoutChecksTest, EveryImageIsHiddenOrLabelled) {
  checkEveryShot(layout_checks::unlabelledImages);
  checkEveryPane(layout_checks::unlabelledImages);
  checkWhatThePreviewsLeaveOut(layout_checks::unlabelledImages);
}

}  // namespace
}  // namespace pommelbox
