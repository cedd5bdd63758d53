/*
 * Checks the window controller that shows the onboarding view in a window: its title, style, size,
 * position and first step. Any way of closing marks onboarding completed once, through a handler
 * run on the main queue. Showing again replaces the window with a fresh model, and a close after
 * the controller is gone marks nothing. The fixture starts the app models and creates the
 * controller with the window server fixture's windows, notifications and main queue; settle() runs
 * the queued work so that a close's handler takes effect.
 */
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/Onboarding/OnboardingView.h"
#include "PommelboxUI/Settings/ShellModelsFixture.h"
#include "Support/WindowServerFixture.h"

namespace pommelbox::models_test {
namespace {

using platform::views::By;

class OnboardingWindowTest : public ShellModelsTest, protected testing_support::WindowServerFixture {
 protected:
  // The app models are started first because the controller is created over the switching model
  // and the shell.
  OnboardingWindowTest() {
    started();
    controller = OnboardingWindowController::create(
        OnboardingWindowController::Dependencies{switching, shell, windows, notifications, &mainQueue});
  }
  std::shared_ptr<OnboardingWindowController> controller;
};

TEST_F(OnboardingWindowTest, ShowOpensACentredTitledWindowAtTheKeyStep) {
  // No window exists until show is called.
  EXPECT_FALSE(controller->window());
  controller->show();
  const auto window = controller->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title(), "Pommelbox");
  EXPECT_EQ(window->style(), platform::Window::titled | platform::Window::closable);
  EXPECT_EQ(window->contentRect().width, OnboardingView::width);
  EXPECT_EQ(window->contentRect().height, OnboardingView::height);
  EXPECT_DOUBLE_EQ(window->frame().x + window->frame().width / 2, 720);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(windows->isActive());
  EXPECT_TRUE(control().content(*window).find(By::text("Choose a trigger key")));
}

TEST_F(OnboardingWindowTest, ClosingTheWindowInAnyWayCompletesTheOnboardingOnce) {
  shell->resetOnboarding();
  controller->show();
  // The close box only queues the handler, so the flag is still clear until settle runs it.
  EXPECT_TRUE(control().clickCloseBox(*controller->window()));
  EXPECT_FALSE(shell->onboardingCompleted()) << "the handler runs on the main queue";
  settle();
  EXPECT_TRUE(shell->onboardingCompleted());
  EXPECT_TRUE(preferences->onboardingCompleted());

  // Finish in the view closes the window through the finish action.
  shell->resetOnboarding();
  controller->show();
  auto window = controller->window();
  // Skip in the view runs the finish action, which closes the window.
  EXPECT_TRUE(control().content(*window).tap(By::text("Skip")));
  EXPECT_FALSE(window->isVisible());
  settle();
  EXPECT_TRUE(shell->onboardingCompleted());

  // The handler went with its close: closing again marks nothing.
  shell->resetOnboarding();
  // The same window shown and closed again has no handler left, because the first close took it.
  window->makeKeyAndOrderFront();
  window->close();
  settle();
  EXPECT_FALSE(shell->onboardingCompleted());
}

TEST_F(OnboardingWindowTest, ShowingAgainReplacesAnOpenWindowWithoutCompleting) {
  shell->resetOnboarding();
  controller->show();
  const auto first = controller->window();
  control().content(*first).tap(By::text("Next"));  // now at the sources step
  // The second show closes the first window without completing onboarding and opens a new one at
  // the key step.
  controller->show();
  settle();
  EXPECT_FALSE(shell->onboardingCompleted());
  EXPECT_FALSE(first->isVisible());
  const auto second = controller->window();
  ASSERT_NE(second, first);
  EXPECT_TRUE(control().content(*second).find(By::text("Choose a trigger key"))) << "a fresh onboarding";
  ASSERT_EQ(control().visibleWindows().size(), 1u);
  control().clickCloseBox(*second);
  settle();
  EXPECT_TRUE(shell->onboardingCompleted());
}

TEST_F(OnboardingWindowTest, RunningOnboardingAgainClearsTheFlagUntilTheNewWindowCloses) {
  // As the General pane's button does it.
  shell->markOnboardingCompleted();
  shell->resetOnboarding();
  // The cleared flag stays clear while the new window is open.
  controller->show();
  EXPECT_FALSE(shell->onboardingCompleted());
  EXPECT_FALSE(preferences->onboardingCompleted());
  ASSERT_TRUE(controller->window());
  EXPECT_TRUE(controller->window()->isVisible());
  controller->window()->close();
  settle();
  EXPECT_TRUE(shell->onboardingCompleted());
}

TEST_F(OnboardingWindowTest, ACloseAfterTheControllerWentMarksNothing) {
  shell->resetOnboarding();
  controller->show();
  const auto window = controller->window();
  // With the controller released, the window's close finds nothing to mark completion.
  controller.reset();
  window->close();
  settle();
  EXPECT_FALSE(shell->onboardingCompleted());
}

}  // namespace
}  // namespace pommelbox::models_test
