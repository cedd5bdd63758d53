/*
 * Renders the onboarding view in a view host over a fresh model and checks what each step draws
 * and what its controls do. It covers the step header and capsules, the key tiles, the source
 * pickers and issue rows, the permission and test states, the input-method setup states and the
 * finish action. page() replaces the model and host each time, so one test can look at several
 * steps. The finish closure counts calls and records whether the shell had completed onboarding at
 * that moment. The last test writes a picture of each step and state and requires that none draws
 * an unknown glyph.
 */
#include "PommelboxUI/Onboarding/OnboardingView.h"

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Settings/ShellModelsFixture.h"

namespace pommelbox::models_test {
namespace {

using namespace platform::views;
using Step = OnboardingStep;
using Phase = InputMethodControlling::SetupPhase;

constexpr std::uint16_t returnKey = 36;

class OnboardingViewTest : public ShellModelsTest {
 protected:
  // A page over a fresh onboarding model at `at`.
  ViewHost& page(Step at = Step::key) {
    if (!switching) started();
    // Replacing the model and the host drops the previous page together with its model.
    onboarding = OnboardingModel::create({switching, shell, inputMethod}, at);
    // The builder captures the model by value, so the view always builds over this page's model,
    // and captures the fixture so that finish can update the counters.
    host = std::make_unique<ViewHost>(Size{OnboardingView::width, OnboardingView::height}, [m = onboarding, this] {
      return component<OnboardingView>(m, std::function<void()>([this] {
                                         ++finishes;
                                         // Read when finish runs, so a test can tell that
                                         // completion happened before the window was asked to
                                         // close.
                                         finishedCompleted = shell->onboardingCompleted();
                                       }));
    });
    return *host;
  }
  // The primary button reads Next on every step but the last, where it reads Done; the first one
  // found is returned, or none.
  std::optional<Node> primary() {
    for (const char* title : {"Next", "Done"})
      if (auto node = host->find(By::text(title).withRole(Role::button))) return node;
    return std::nullopt;
  }
  // Step capsules are known only by their frame, a shape exactly 28 wide and 4 high, one per step.
  std::vector<Node> capsules() {
    std::vector<Node> found;
    for (const Node& node : host->findAll(By::role(Role::shape)))
      if (node.frame.width == 28 && node.frame.height == 4) found.push_back(node);
    return found;
  }
  void verifiedSwitch() { engine->emit({EngineEvent::Switched{"r", kABC.id, kKorean.id, true, 12}}); }

  std::shared_ptr<OnboardingModel> onboarding;
  std::unique_ptr<ViewHost> host;
  int finishes = 0;
  bool finishedCompleted = false;
};

TEST_F(OnboardingViewTest, ThePageIsFixedAndItsHeaderCountsTheSteps) {
  ViewHost& h = page();
  // The host was sized from the view's width and height constants, and the view asks for exactly
  // that size.
  EXPECT_EQ(h.idealSize(), (Size{560, 460}));
  EXPECT_EQ(capsules().size(), 5u);
  EXPECT_TRUE(h.find(By::text("Step 1 of 5")));
  // Without the input method, a new page at the test step has four capsules and makes the test
  // step the last, so the primary button reads Done.
  inputMethod->installerStatus = PommelIMEInstaller::Status::notBundled;
  page(Step::test);
  EXPECT_EQ(capsules().size(), 4u);
  EXPECT_TRUE(host->find(By::text("Step 4 of 4")));
  EXPECT_EQ(primary()->text, "Done");
}

TEST_F(OnboardingViewTest, TheKeyStepOffersThreeRightHandTiles) {
  ViewHost& h = page();
  std::vector<Node> tiles;
  for (const char* id : {"rightCommand", "rightOption", "rightControl"}) {
    // Tiles are found by the localized name of each key parsed from its raw name, so a raw name
    // that stops parsing fails here.
    const auto node = h.find(By::text(L10n::keyName(*fromRaw<ModifierKey>(id))).withRole(Role::button));
    ASSERT_TRUE(node) << id;
    EXPECT_FALSE(node->isFocusable) << "no focus ring on a tile";
    tiles.push_back(*node);
  }
  EXPECT_LT(tiles[0].frame.x, tiles[1].frame.x);
  EXPECT_LT(tiles[1].frame.x, tiles[2].frame.x);
  EXPECT_DOUBLE_EQ(tiles[0].frame.width, tiles[2].frame.width);
  EXPECT_GE(tiles[0].frame.height, 64);
  const auto labelColour = [&h](const char* name) { return h.find(By::text(name).withRole(Role::text))->foreground; };
  // The chosen tile's label is drawn white and the others in the label colour, both resolved for
  // the light scheme.
  EXPECT_EQ(labelColour("Right Command"), Color::white.resolve(ColorScheme::light, {}));
  EXPECT_EQ(labelColour("Right Option"), Color::label.resolve(ColorScheme::light, {}));

  EXPECT_TRUE(h.tap(By::text("Right Option").withRole(Role::button)));
  EXPECT_EQ(onboarding->trigger(), ModifierKey::rightOption);
  EXPECT_EQ(labelColour("Right Option"), Color::white.resolve(ColorScheme::light, {}));
  EXPECT_EQ(labelColour("Right Command"), Color::label.resolve(ColorScheme::light, {}));
  // Tapping the chosen tile again keeps it chosen rather than clearing the trigger.
  EXPECT_TRUE(h.tap(By::text("Right Option").withRole(Role::button)));
  EXPECT_EQ(onboarding->trigger(), ModifierKey::rightOption);
  // The first step has no Back button, and the default trigger already allows going on.
  EXPECT_FALSE(h.find(By::text("Back")));
  EXPECT_TRUE(primary()->isEnabled);
}

// The chosen key's tile differs from the others only by its colour: it
// says so in words, in the user's language.
TEST_F(OnboardingViewTest, TheChosenKeySaysSo) {
  ViewHost& h = page();
  for (const L10nLanguage language : allL10nLanguages) {
    // The override holds for this iteration, and rebuild draws the page in that language before
    // the tiles are looked up by their translated names.
    L10n::Override texts(language);
    h.rebuild();
    for (const ModifierKey chosen : {ModifierKey::rightOption, ModifierKey::rightControl}) {
      ASSERT_TRUE(h.tap(By::text(L10n::keyName(chosen)).withRole(Role::button)));
      SCOPED_TRACE(std::string(toRaw(chosen)) + " (" + std::string(toRaw(language)) + ")");
      for (const ModifierKey key : {ModifierKey::rightCommand, ModifierKey::rightOption, ModifierKey::rightControl}) {
        const auto tile = h.find(By::text(L10n::keyName(key)).withRole(Role::button));
        ASSERT_TRUE(tile);
        // Only the chosen tile carries an accessibility value, the localized word for selected;
        // the others have none.
        EXPECT_EQ(tile->accessibilityValue, key == chosen ? std::optional(L10n::t(L10n::Key::selected)) : std::nullopt);
      }
    }
  }
}

TEST_F(OnboardingViewTest, TheSourcesStepShowsTheSuggestionAndWhyAChoiceCannotBeUsed) {
  ViewHost& h = page(Step::sources);
  // Two pickers, source A first and then source B, each offering every source in directory order.
  const auto pickers = h.findAll(By::role(Role::picker));
  ASSERT_EQ(pickers.size(), 2u);
  EXPECT_EQ(pickers[0].selection, "2-Set Korean");
  EXPECT_EQ(pickers[1].selection, "ABC");
  EXPECT_EQ(pickers[0].options, (std::vector<std::string>{"ABC", "2-Set Korean", "Russian"}));
  EXPECT_TRUE(h.find(By::text("\u21C4")));
  EXPECT_TRUE(onboarding->issues().empty());
  EXPECT_TRUE(h.find(By::text("Back")));

  // Choosing through the role alone reaches the first picker, A, making both sources ABC.
  EXPECT_TRUE(h.choose(By::role(Role::picker), "ABC"));
  EXPECT_EQ(onboarding->sourceAID(), kABC.id);
  const auto row = h.find(By::text("Choose two different input sources."));
  ASSERT_TRUE(row);
  // The issue row is orange with its icon, the primary button is disabled, and the return key is
  // not handled.
  EXPECT_EQ(row->foreground, Color::orange.resolve(ColorScheme::light, {}));
  EXPECT_TRUE(h.find(By::text("exclamationmark.circle")));
  EXPECT_FALSE(primary()->isEnabled);
  EXPECT_FALSE(h.pressKey(returnKey));

  // After the rule on right Command is stored and loaded and the page rebuilt, both issues show.
  writeRules({rule("other", Trigger::modifierTap(ModifierKey::rightCommand), kABC, kRussian)});
  store->load();
  h.rebuild();
  // A view built straight from the model lists the messages without a host, in the model's issue
  // order.
  EXPECT_EQ(
      OnboardingView(onboarding, {}).issueMessages(),
      (std::vector<std::string>{"Another rule already uses this trigger.", "Choose two different input sources."}));
  EXPECT_TRUE(h.find(By::text("Another rule already uses this trigger.")));
}

TEST_F(OnboardingViewTest, ThePermissionStepWaitsForTheEngine) {
  // The engine will start degraded, so the page opens waiting for permission.
  engine->stateAfterStart = EngineState::degraded(DegradedReason::permissionMissing);
  ViewHost& h = page(Step::permission);
  EXPECT_TRUE(h.find(By::text("lock.shield")));
  EXPECT_TRUE(h.find(By::text("Waiting for permission…")));
  EXPECT_FALSE(primary()->isEnabled);
  calls.clear();
  // Allow records both the request and the opening of the input monitoring settings; the other two
  // buttons record one call each.
  EXPECT_TRUE(h.tap(By::text("Allow Input Monitoring…")));
  EXPECT_TRUE(h.tap(By::text("Open Accessibility Settings…")));
  EXPECT_TRUE(h.tap(By::text("Open Input Monitoring Settings…")));
  EXPECT_EQ(calls, (Calls{"settings.requestInputMonitoring", "settings.openInputMonitoring",
                          "settings.openAccessibility", "settings.openInputMonitoring"}));

  engine->stateAfterStart = EngineState::running();
  // The page changes to the granted state without a rebuild; the Allow button goes, the
  // Accessibility button stays and Next is enabled.
  switching->retryPermissionIfNeeded();
  EXPECT_TRUE(h.find(By::text("checkmark.shield.fill")));
  EXPECT_TRUE(h.find(By::text("Permission granted.")));
  EXPECT_FALSE(h.find(By::text("Allow Input Monitoring…")));
  EXPECT_TRUE(h.find(By::text("Open Accessibility Settings…")));
  EXPECT_TRUE(primary()->isEnabled);
}

TEST_F(OnboardingViewTest, TheTestStepShowsTheKeyTheSourceAndTheResult) {
  ViewHost& h = page(Step::test);
  EXPECT_TRUE(h.find(By::text("Tap Right Command now and watch the input source change.")));
  // Exactly one text reads the key's name by itself, apart from the instruction sentence.
  EXPECT_EQ(h.findAll(By::text("Right Command")).size(), 1u);
  ASSERT_TRUE(switching->currentSourceLabel());
  EXPECT_TRUE(h.find(By::text(*switching->currentSourceLabel())));
  // Before any switch the result line holds a single space.
  EXPECT_TRUE(h.find(By::text(" ")));
  verifiedSwitch();
  EXPECT_TRUE(h.find(By::text("It works!")));

  // With no current source and no trigger, a placeholder takes the source's place and the
  // instruction is hidden.
  directory->current.reset();
  switching->currentSourceChanged();
  onboarding->setTrigger(std::nullopt);
  EXPECT_TRUE(h.find(By::text("\u2013")));
  EXPECT_FALSE(h.find(By::text("Tap Right Command now and watch the input source change.")));
}

TEST_F(OnboardingViewTest, TheInputMethodStepFollowsTheSetUp) {
  // One input-method state: installer status, whether the input method is the current source,
  // setup phase and notice, with the texts that must and must not show and whether Set Up is
  // enabled.
  struct Case {
    const char* name;
    PommelIMEInstaller::Status status;
    bool current;
    Phase phase;
    std::optional<std::string> notice;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
    bool setUpEnabled;
  };
  const std::string failed = "Installing failed.";
  // Set Up is disabled when the input method is ready and in use, and while working, when it reads
  // Setting Up instead; Open Keyboard Settings shows in the manual case and is absent from the two
  // others that check it.
  const Case cases[] = {
      {"done",
       PommelIMEInstaller::Status::ready,
       true,
       Phase::idle,
       std::nullopt,
       {"The input method is ready."},
       {"Set Up Input Method"},
       false},
      {"ready but not selected",
       PommelIMEInstaller::Status::ready,
       false,
       Phase::idle,
       std::nullopt,
       {"Set Up Input Method"},
       {"The input method is ready.", "Open Keyboard Settings"},
       true},
      {"selected but not ready",
       PommelIMEInstaller::Status::needsInputSource,
       true,
       Phase::idle,
       std::nullopt,
       {"Set Up Input Method"},
       {"The input method is ready."},
       true},
      {"working",
       PommelIMEInstaller::Status::notInstalled,
       false,
       Phase::working,
       std::nullopt,
       {"Setting Up…"},
       {"Open Keyboard Settings"},
       false},
      {"needs manual steps",
       PommelIMEInstaller::Status::needsInputSource,
       false,
       Phase::needsManual,
       failed,
       {"Set Up Input Method", "Open Keyboard Settings", failed},
       {},
       true},
      {"done with a notice",
       PommelIMEInstaller::Status::ready,
       true,
       Phase::idle,
       failed,
       {"The input method is ready.", failed},
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputMethod->installerStatus = c.status;
    inputMethod->inUse = c.current;
    inputMethod->phase = c.phase;
    inputMethod->noticeText = c.notice;
    ViewHost& h = page(Step::ime);
    for (const auto& text : c.shown) EXPECT_TRUE(h.find(By::text(text))) << text;
    for (const auto& text : c.absent) EXPECT_FALSE(h.find(By::text(text))) << text;
    // The button is checked only when present, under the label its phase gives it.
    if (const auto button = h.find(
            By::text(c.phase == Phase::working ? "Setting Up…" : "Set Up Input Method").withRole(Role::button))) {
      EXPECT_EQ(button->isEnabled, c.setUpEnabled);
    }
    // Any notice is drawn orange.
    if (c.notice) {
      EXPECT_EQ(h.find(By::text(*c.notice))->foreground, Color::orange.resolve(ColorScheme::light, {}));
    }
  }
  // After the table, a page in the manual phase is used to check that both buttons reach the input
  // method.
  inputMethod->installerStatus = PommelIMEInstaller::Status::needsInputSource;
  inputMethod->inUse = false;
  inputMethod->phase = Phase::needsManual;
  ViewHost& h = page(Step::ime);
  calls.clear();
  EXPECT_TRUE(h.tap(By::text("Set Up Input Method").withRole(Role::button)));
  EXPECT_TRUE(h.tap(By::text("Open Keyboard Settings")));
  EXPECT_EQ(calls, (Calls{"ime.setUp", "ime.keyboardSettings"}));
}

TEST_F(OnboardingViewTest, FinishClosesAfterTheModelCompletedAndNextNeverCloses) {
  ViewHost& h = page(Step::key);
  // The return key acts as Next on the key step.
  EXPECT_TRUE(h.pressKey(returnKey));
  EXPECT_EQ(onboarding->step(), Step::sources);
  EXPECT_TRUE(h.tap(By::text("Next")));
  EXPECT_EQ(onboarding->step(), Step::permission);
  // The engine runs by default here, so this Next leaves the permission step at once, and the
  // switch after it passes the test.
  EXPECT_TRUE(h.tap(By::text("Next")));
  verifiedSwitch();
  EXPECT_TRUE(h.tap(By::text("Next")));
  EXPECT_EQ(onboarding->step(), Step::ime);
  EXPECT_EQ(finishes, 0);
  // On the last step the primary button reads Done, and finish runs only when it is tapped.
  EXPECT_EQ(primary()->text, "Done");
  EXPECT_TRUE(primary()->isEnabled);
  EXPECT_TRUE(h.tap(By::text("Done")));
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(finishedCompleted) << "onboarding was completed before the window was asked to close";

  // Back in the permission step removes the rule the sources step made.
  page(Step::key);
  host->tap(By::text("Right Option").withRole(Role::button));  // Right Command has its rule now
  host->tap(By::text("Next"));
  host->tap(By::text("Next"));
  ASSERT_EQ(onboarding->step(), Step::permission);
  ASSERT_EQ(switching->rules().size(), 2u);
  EXPECT_TRUE(host->tap(By::text("Back")));
  EXPECT_EQ(switching->rules().size(), 1u);
}

TEST_F(OnboardingViewTest, SkipCompletesAndClosesFromAnyStep) {
  ViewHost& h = page(Step::key);
  EXPECT_TRUE(h.tap(By::text("Skip")));
  EXPECT_TRUE(shell->onboardingCompleted());
  EXPECT_EQ(finishes, 1);
  // Skipping before the sources step leaves no rule behind.
  EXPECT_TRUE(switching->rules().empty());
}

// Pictures of every step and state, for people to look at.
TEST_F(OnboardingViewTest, EveryStepAndStateDraws) {
  // Each picture must draw without unknown glyphs before it is written under Onboarding.
  const auto shoot = [this](const std::string& name) {
    EXPECT_EQ(host->render(1).unknownGlyphs, 0) << name;
    pane_shots::write(*host, "Onboarding", name);
  };
  page(Step::key);
  shoot("onboarding-key");
  page(Step::sources);
  shoot("onboarding-sources");
  host->choose(By::role(Role::picker), "ABC");
  shoot("onboarding-sources-issues");
  // Both the state after start and the current state are set, and the retry applies them, so the
  // permission page opens waiting.
  engine->stateAfterStart = EngineState::degraded(DegradedReason::permissionMissing);
  engine->setState(EngineState::degraded(DegradedReason::permissionMissing));
  switching->retryPermissionIfNeeded();
  page(Step::permission);
  shoot("onboarding-permission-waiting");
  engine->stateAfterStart = EngineState::running();
  // The retry turns the same page to the granted state.
  switching->retryPermissionIfNeeded();
  shoot("onboarding-permission-granted");
  page(Step::test);
  shoot("onboarding-test-before");
  verifiedSwitch();
  shoot("onboarding-test-after");
  const struct {
    const char* name;
    PommelIMEInstaller::Status status;
    bool current;
    Phase phase;
    std::optional<std::string> notice;
  } states[] = {
      {"onboarding-ime-idle", PommelIMEInstaller::Status::notInstalled, false, Phase::idle, std::nullopt},
      {"onboarding-ime-working", PommelIMEInstaller::Status::notInstalled, false, Phase::working, std::nullopt},
      {"onboarding-ime-manual", PommelIMEInstaller::Status::needsInputSource, false, Phase::needsManual,
       "The input method did not become ready. Add it in Keyboard Settings, then select it."},
      {"onboarding-ime-done", PommelIMEInstaller::Status::ready, true, Phase::idle, std::nullopt},
  };
  // Each state gets a new page at the input-method step, built after the input method's fields are
  // set.
  for (const auto& s : states) {
    inputMethod->installerStatus = s.status;
    inputMethod->inUse = s.current;
    inputMethod->phase = s.phase;
    inputMethod->noticeText = s.notice;
    page(Step::ime);
    shoot(s.name);
  }
}

}  // namespace
}  // namespace pommelbox::models_test
