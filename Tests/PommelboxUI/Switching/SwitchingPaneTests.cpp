// The switching pane and its sections, used through the headless host as a
// user would: the rules section with its add-rule sheet over the switching
// model, the sources over a list, typo correction and the input method over
// their controllers, and the pane as the settings view builds it from them;
// and their pictures, light and dark, under the view gallery's "Switching"
// folder.

#include <gtest/gtest.h>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Engine/EngineEvent.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/Typo/TypoReplacing.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/InputMethod/InputMethodFeature.h"
#include "PommelboxUI/InputMethod/InputMethodSection.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellModelsFixture.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"
#include "PommelboxUI/Switching/AddRuleView.h"
#include "PommelboxUI/Switching/RulesPane.h"
#include "PommelboxUI/Switching/SourcesPane.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingPane.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionSection.h"
#include "Support/LayoutContainment.h"

namespace pommelbox::models_test {
namespace {

using namespace platform::views;
using L10n::Key;
using MK = ModifierKey;
using Status = PommelIMEInstaller::Status;

// Runs only in memory: start copies startSucceeds into running and returns it, so once a test sets
// startSucceeds to false every later start fails and leaves the tap stopped.
class SwitchingTypoTap final : public TypoCorrectionTapControlling {
 public:
  bool isRunning() const override { return running; }
  bool start() override { return running = startSucceeds; }
  void stop() override { running = false; }
  bool startSucceeds = true;
  bool running = false;
};

// apply returns false every time and never calls its ReplayFinished, so the corrector behind the
// typo controller never applies a replacement.
class NoReplacer final : public TypoReplacing {
 public:
  bool apply(const TypoSession::Replacement&, ReplayFinished) override { return false; }
};

// kGone is kept out of the directory's source list and is only written into rules, so pickers see
// a stored source they cannot find; kPalette is built with its last argument false, and the
// sources section then shows the not-selectable note for it.
const InputSourceInfo kGone = source("com.example.Gone", "Gone Layout", {"fr"});
const InputSourceInfo kPalette = source("com.apple.CharacterPaletteIM", "Emoji & Symbols", {}, false);

// Adds to the shell models a manual clock with its run loop and main queue, one shared set of
// event monitors, a log of scheduled actions and a typo correction controller; hosts built here
// observe both the switching model and that controller.
class SwitchingViewTest : public ShellModelsTest {
 protected:
  // Call this before hostOf or rulesHost, which dereference switching. The model gets the shared
  // monitors, so keys a host routes through them reach the model's recorders, and a schedule that
  // only records, so no timeout fires until a test runs it by hand.
  SwitchingModel& startedForViews() {
    auto d = switchingDependencies();
    d.eventMonitors = monitors;
    d.schedule = [this](double seconds, std::function<void()> action) {
      scheduled.push_back({seconds, std::move(action)});
    };
    switching = SwitchingModel::create(d);
    diagnostics = DiagnosticsModel::create(diagnosticsDependencies());
    switching->start();
    // Drops whatever start itself asked of the engine, so each test's calls list holds only what
    // its own taps and keys caused.
    calls.clear();
    return *switching;
  }
  // Rebuilt, as the settings view is, at every change of the switching
  // model and of typo correction.
  std::unique_ptr<ViewHost> hostOf(std::function<View()> root, Size size = {720, 520}) {
    auto host = std::make_unique<ViewHost>(size, std::move(root));
    host->routeKeysThrough(monitors);
    // Observing both means an announcement from either marks the host for a rebuild, as the
    // settings view would redraw.
    host->observe(*switching);
    host->observe(*typo);
    return host;
  }
  // A section that follows its own controller: no switching model behind it.
  std::unique_ptr<ViewHost> sectionHost(std::function<View()> root, Size size) {
    // Unlike hostOf, this never touches switching, so section tests need not call startedForViews
    // first.
    auto host = std::make_unique<ViewHost>(size, std::move(root));
    host->routeKeysThrough(monitors);
    return host;
  }
  // Each button records a plain string in calls; the pane tests use
  // pommelbox::privacyPanes(settings) instead, whose taps show up as "settings.openAccessibility"
  // and "settings.openInputMonitoring".
  PrivacyPanes privacyPanes() {
    return {.openAccessibility = [this] { calls.push_back("open accessibility"); },
            .openInputMonitoring = [this] { calls.push_back("open input monitoring"); }};
  }
  std::unique_ptr<ViewHost> rulesHost() {
    // The rules section alone, padded by 20, in the default 720 by 520 host.
    return hostOf([this] { return component<RulesSection>(switching).padding(20); });
  }
  template <class... Arguments>
  static std::string text(Key key, Arguments&&... arguments) {
    // Builds the expected string with the same L10n::t the views render with, so a change of
    // wording does not break the checks.
    return L10n::t(key, std::forward<Arguments>(arguments)...);
  }
  bool shows(ViewHost& host, const std::string& s) { return host.find(By::text(s)).has_value(); }
  // Writes a picture of the host under the "Switching" folder with the given name.
  void shoot(ViewHost& host, const std::string& name) { pane_shots::write(host, "Switching", name); }

  platform::ManualClock clock{1};
  // The run loop and main queue run on the manual clock; the typo corrector's default schedule is
  // bound to mainQueue.
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"main", loop};
  std::shared_ptr<platform::EventMonitors> monitors = std::make_shared<platform::EventMonitors>();
  // Each pair is the delay in seconds and the action the switching model asked to schedule, in the
  // order asked.
  std::vector<std::pair<double, std::function<void()>>> scheduled;
  std::shared_ptr<SwitchingTypoTap> typoTap = std::make_shared<SwitchingTypoTap>();
  // Read by the typo controller each time it asks, so a test can take Accessibility away after the
  // controller is built.
  bool accessibility = true;
  // Built with the fixture, before any test body runs: corrections go to NoReplacer, input
  // monitoring is always granted, the permission requests do nothing, languages come from the
  // dubeolsik layout ID alone, and loadModel returns an empty pointer.
  std::shared_ptr<TypoCorrectionController> typo = TypoCorrectionController::create({
      .tap = typoTap,
      .corrector = TypoCorrector::create(
          {.replacer = std::make_shared<NoReplacer>(), .schedule = TypoCorrector::defaultSchedule(mainQueue)}),
      .modelBox = std::make_shared<EnglishModelBox>(),
      .accessibilityGranted = [this] { return accessibility; },
      .inputMonitoringGranted = [] { return true; },
      .requestAccessibility = [] {},
      .requestInputMonitoring = [] {},
      .languages = [] { return LanguageCatalog::languages({std::string(KoreanLayoutCatalog::dubeolsikID)}, nullptr); },
      .loadModel = [] { return std::shared_ptr<const EnglishModel>(); },
      .mainQueue = &mainQueue,
      .settings = defaults,
  });
};

// ---- Rules section ---------------------------------------------------------

TEST_F(SwitchingViewTest, NoRulesShowOnlyTheEmptyTextAndTheAddButton) {
  startedForViews();
  auto host = rulesHost();
  // No rules were written, so the section starts empty yet still offers Add, enabled.
  EXPECT_TRUE(shows(*host, text(Key::rulesEmpty)));
  EXPECT_TRUE(host->find(By::text(text(Key::rulesAdd)).withRole(Role::button))->isEnabled);
  EXPECT_FALSE(host->find(By::role(Role::divider)));
  EXPECT_FALSE(host->find(By::role(Role::picker)));
  // The note naming the guest key is absent with no rules and present in the next test, which has
  // two.
  EXPECT_FALSE(shows(*host, text(Key::rulesRemoteNote, L10n::shortcutName(SwitchingModel::guestKey))));
  shoot(*host, "rules-empty");
}

TEST_F(SwitchingViewTest, PickersLeaveOutTheOtherEndAndKeepAStoredSourceThatIsGone) {
  writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, kKorean),
              rule("r2", Trigger::modifierTap(MK::rightOption), kGone, kABC)});
  startedForViews();
  auto host = rulesHost();
  const Node first = *host->find(By::identifier(RulesSection::pickerIdentifier("r1", true)));
  // r1 goes from ABC to 2-Set Korean, so its first picker leaves out Korean, the other end, and
  // lists ABC and Russian; its second picker likewise leaves out ABC.
  EXPECT_EQ(first.options, (std::vector<std::string>{"ABC", "Russian"}));
  EXPECT_EQ(first.selection, "ABC");
  const Node second = *host->find(By::identifier(RulesSection::pickerIdentifier("r1", false)));
  EXPECT_EQ(second.options, (std::vector<std::string>{"2-Set Korean", "Russian"}));
  // The gone source is listed last and chosen; the row carries the broken mark.
  const Node gone = *host->find(By::identifier(RulesSection::pickerIdentifier("r2", true)));
  // r2's other end is ABC, so ABC is left out; the stored source no list holds is appended last
  // under its stored name.
  EXPECT_EQ(gone.options, (std::vector<std::string>{"2-Set Korean", "Russian", "Gone Layout"}));
  EXPECT_EQ(gone.selection, "Gone Layout");
  // Only r2 refers to a missing source, so exactly one warning symbol appears, and its tooltip is
  // the broken-rule text.
  EXPECT_EQ(host->findAll(By::text("exclamationmark.triangle.fill")).size(), 1u);
  EXPECT_EQ(host->find(By::text("exclamationmark.triangle.fill"))->help, text(Key::ruleBroken));
  // Two rows, one divider between them.
  EXPECT_EQ(host->findAll(By::role(Role::divider)).size(), 1u);
  EXPECT_TRUE(shows(*host, text(Key::rulesRemoteNote, L10n::shortcutName(SwitchingModel::guestKey))));

  // Choosing writes source A from the first picker, source B from the second.
  ASSERT_TRUE(host->choose(By::identifier(RulesSection::pickerIdentifier("r1", true)), "Russian"));
  EXPECT_EQ(switching->rules()[0].action.sourceA.sourceId, kRussian.id);
  ASSERT_TRUE(host->choose(By::identifier(RulesSection::pickerIdentifier("r1", false)), "ABC"));
  EXPECT_EQ(switching->rules()[0].action.sourceB.sourceId, kABC.id);
  // Choosing the gone source again does nothing.
  EXPECT_TRUE(host->choose(By::identifier(RulesSection::pickerIdentifier("r2", true)), "Gone Layout"));
  EXPECT_EQ(switching->rules()[1].action.sourceA.sourceId, kGone.id);
}

TEST_F(SwitchingViewTest, ARefusedSourceChangeSnapsBack) {
  writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, kKorean)});
  startedForViews();
  auto host = rulesHost();
  // The store no longer has r1 while the model still lists it, so the model's write of the new
  // source fails.
  store->remove("r1");  // behind the model's back: the change will be refused
  int changes = 0;
  auto token = switching->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  ASSERT_TRUE(host->choose(By::identifier(RulesSection::pickerIdentifier("r1", true)), "Russian"));
  // Exactly one announcement for the refused change; without it the picker would keep showing
  // Russian while the model still holds ABC.
  EXPECT_EQ(changes, 1) << "announced, so every view shows the stored source again";
  EXPECT_EQ(host->find(By::identifier(RulesSection::pickerIdentifier("r1", true)))->selection, "ABC");
  EXPECT_EQ(switching->rules()[0].action.sourceA.sourceId, kABC.id);
}

TEST_F(SwitchingViewTest, TheStarAndTheSwitchOfASwitchedOffRule) {
  // Control with key code 17; its storage string goes into systemShortcuts, so r2 collides with a
  // system shortcut.
  const Trigger controlT = Trigger::shortcut({17, {MK::leftControl}});
  writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, kKorean),
              rule("r2", controlT, kABC, kRussian, false, false),
              rule("r3", Trigger::modifierTap(MK::leftOption), kGone, kKorean)});
  systemShortcuts.insert(controlT.shortcutKey()->storageString());
  startedForViews();
  auto host = rulesHost();
  // Three rows give two dividers.
  EXPECT_EQ(host->findAll(By::role(Role::divider)).size(), 2u);
  const Node off = *host->find(By::identifier(RulesSection::rowIdentifier("r2")));
  // r2 starts switched off: its row is drawn at 0.55 opacity and its star is disabled while its
  // switch stays usable.
  EXPECT_DOUBLE_EQ(off.opacity, 0.55);
  EXPECT_FALSE(host->find(By::identifier(RulesSection::starIdentifier("r2")))->isEnabled);
  EXPECT_TRUE(host->find(By::identifier(RulesSection::switchIdentifier("r2")))->isEnabled);
  // The conflict warning does not depend on the switch.
  EXPECT_TRUE(shows(*host, text(Key::ruleSystemConflict)));
  const auto warning = host->find(By::identifier(RulesSection::warningIdentifier("r2")));
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->help, text(Key::issueSystemShortcutConflict));
  // r1 starts as the guest primary rule, so its star carries the "on" help text.
  EXPECT_EQ(host->find(By::identifier(RulesSection::starIdentifier("r1")))->help, text(Key::ruleGuestPrimaryOn));
  shoot(*host, "rules-three");

  // r3 points at a missing source and its star can still be tapped to make it the guest primary
  // rule.
  ASSERT_TRUE(host->tap(By::identifier(RulesSection::starIdentifier("r3"))));
  EXPECT_EQ(switching->guestPrimaryRuleId(), "r3");
  EXPECT_EQ(host->find(By::identifier(RulesSection::starIdentifier("r3")))->help, text(Key::ruleGuestPrimaryOn));
  // Turning r2's switch on enables the rule in the model and enables its star in the rebuilt row.
  ASSERT_TRUE(host->setOn(By::identifier(RulesSection::switchIdentifier("r2")), true));
  EXPECT_TRUE(switching->rules()[1].enabled);
  EXPECT_TRUE(host->find(By::identifier(RulesSection::starIdentifier("r2")))->isEnabled);
  // Deleting r1 leaves r2 and r3.
  ASSERT_TRUE(host->tap(By::identifier(RulesSection::deleteIdentifier("r1"))));
  EXPECT_EQ(switching->rules().size(), 2u);
}

TEST_F(SwitchingViewTest, AShortcutRuleWithoutTheShortcutTapWarnsOfAccessibility) {
  writeRules({rule("r1", Trigger::shortcut({49, {MK::leftControl}}), kABC, kKorean, true, false)});
  startedForViews();
  // Both the engine's stored status and the emitted event say the shortcut tap is unavailable, so
  // the model and the view agree on it.
  engine->setShortcutStatus(ShortcutStatus::unavailable);
  engine->emit({EngineEvent::ShortcutStatusChanged{ShortcutStatus::unavailable}});
  auto host = rulesHost();
  EXPECT_TRUE(shows(*host, text(Key::ruleNeedsAccessibility)));
  const auto warning = host->find(By::identifier(RulesSection::warningIdentifier("r1")));
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->help, text(Key::statusAccessibility));
}

// In the narrowest settings window, rows with a long trigger, a long source
// name and the Accessibility warning fit their card: the pickers and the
// warning give way, the rows share one left edge, nothing leaves the card.
TEST_F(SwitchingViewTest, RowsFitTheirCardInTheNarrowestWindow) {
  // Long names, added to the directory so the rules can use them; the widest picker text must
  // still fit.
  const InputSourceInfo wordy = source("com.example.Wordy", "Chinese, Simplified - Pinyin - Simplified", {"zh"});
  const InputSourceInfo kana = source("com.example.Kana", "Japanese - Romaji Typing - Katakana", {"ja"});
  directory->sources.push_back(wordy);
  directory->sources.push_back(kana);
  writeRules({rule("r1", Trigger::shortcut({49, {MK::rightShift}}), wordy, kana),
              rule("r2", Trigger::modifierTap(MK::rightCommand), kABC, wordy),
              rule("r3", Trigger::shortcut({49, {MK::leftControl}}), kABC, kKorean)});
  startedForViews();
  // With the shortcut tap unavailable, the shortcut rules r1 and r3 carry the Accessibility
  // warning, widening their rows.
  engine->setShortcutStatus(ShortcutStatus::unavailable);
  engine->emit({EngineEvent::ShortcutStatusChanged{ShortcutStatus::unavailable}});
  auto navigation = std::make_shared<SettingsNavigation>(SettingsPane::switching);
  // Built as the app builds it: the settings view over a pane table holding the switching and
  // diagnostics panes, at the smallest width and content height the settings window allows.
  auto host = hostOf(
      [this, navigation] {
        PaneParts parts;
        TypoCorrectionFeature::addPaneParts(parts, typo);
        InputMethodFeature::addPaneParts(parts, inputMethod);
        return component<SettingsView>(
            navigation, SettingsView::Services{},
            PaneTable{SwitchingFeature::pane(switching, pommelbox::privacyPanes(settings), parts),
                      DiagnosticsFeature::pane(diagnostics)});
      },
      {SettingsView::minimumWidth, SettingsWindowController::minimumContentHeight});
  ASSERT_TRUE(host->find(By::identifier(RulesSection::warningIdentifier("r1"))));
  // An empty list of faults means no node reaches past the bounds of the node that contains it.
  EXPECT_EQ(layout_checks::containmentFaults(*host), std::vector<std::string>{});
  std::optional<Rect> first;
  // Every row keeps r1's left edge and width, and each of its two pickers keeps at least 130
  // points.
  for (const char* id : {"r1", "r2", "r3"}) {
    SCOPED_TRACE(id);
    const Rect row = host->find(By::identifier(RulesSection::rowIdentifier(id)))->frame;
    if (!first) first = row;
    EXPECT_EQ(row.x, first->x);
    EXPECT_EQ(row.width, first->width);
    for (const bool isFirst : {true, false})
      EXPECT_GE(host->find(By::identifier(RulesSection::pickerIdentifier(id, isFirst)))->frame.width, 130);
  }
  // The delete buttons stay inside the pane's inset, clear of its scroll
  // indicator.
  const Rect trash = host->find(By::identifier(RulesSection::deleteIdentifier("r1")))->frame;
  // Takes the first scroll view whose horizontal span holds the delete button's left edge; for a
  // scroll view at x 200 and 500 wide, the button must end by 672, 28 short of its right edge.
  for (const Node& scroll : host->findAll(By::role(Role::scrollView))) {
    if (trash.x < scroll.frame.x || trash.x >= scroll.frame.maxX()) continue;
    EXPECT_LE(trash.maxX(), scroll.frame.maxX() - 28);
    break;
  }
}

TEST_F(SwitchingViewTest, EveryRuleFileProblemShowsItsBannerAndLocksEditing) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    Key message;
  } cases[] = {
      {"corrupt", [](const std::string& p) { ASSERT_TRUE(platform::files::writeAtomically(p, "{\"rules\": [", 0600)); },
       Key::storeCorrupt},
      {"newer",
       [](const std::string& p) {
         ASSERT_TRUE(platform::files::writeAtomically(p, R"({"schemaVersion": 9, "rules": []})", 0600));
       },
       Key::storeNewerVersion},
      {"unreadable", [](const std::string& p) { ASSERT_TRUE(platform::files::createDirectories(p)); },
       Key::storeCorrupt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file name per case, so one case's file never affects the next.
    configPath = dir.file("problem" + std::to_string(n++) + ".json");
    c.make(configPath);
    // The store is replaced before startedForViews, so the new model loads this file and reports
    // the problem.
    store = std::make_shared<RuleStore>(configPath);
    startedForViews();
    ASSERT_TRUE(switching->storeProblem());
    auto host = rulesHost();
    EXPECT_TRUE(shows(*host, text(c.message)));
    // While the store has a problem, Add is disabled.
    EXPECT_FALSE(host->find(By::text(text(Key::rulesAdd)).withRole(Role::button))->isEnabled);
    shoot(*host, std::string("rules-problem-") + c.name);
  }
}

// ---- Add-rule sheet ----------------------------------------------------------

class AddRuleTest : public SwitchingViewTest {
 protected:
  // One rule is written so the sheet has sources to suggest; the taller 720 by 640 host leaves
  // room for the sheet. An ASSERT failure here only returns from open, so the test goes on with no
  // sheet.
  void open() {
    writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, kKorean)});
    startedForViews();
    host = hostOf([this] { return component<RulesSection>(switching).padding(20); }, {720, 640});
    ASSERT_TRUE(host->tap(By::text(text(Key::rulesAdd))));
    ASSERT_TRUE(host->find(By::role(Role::sheet)));
  }
  bool sheetShown() { return host->find(By::role(Role::sheet)).has_value(); }
  bool capture() { return host->tap(By::identifier(AddRuleView::captureIdentifier)); }
  bool capturing() { return shows(*host, text(Key::addRuleCapturing)); }
  // Returns the first of the three hints on screen, or an empty string when none is.
  std::string hint() {
    for (const Key k : {Key::addRuleKeyHint, Key::addRuleNeedsEngine, Key::addRuleCaptureTimedOut})
      if (shows(*host, text(k))) return text(k);
    return {};
  }
  // Dereferences the search result, so the sheet with its Add button must be open.
  bool addEnabled() { return host->find(By::text(text(Key::addRuleAdd)).withRole(Role::button))->isEnabled; }

  std::unique_ptr<ViewHost> host;
};

TEST_F(AddRuleTest, OpensWithTheSuggestedSourcesAndNoTrigger) {
  open();
  // The sheet opens suggesting 2-Set Korean for source A and ABC for source B.
  EXPECT_EQ(host->find(By::identifier(AddRuleView::sourceAIdentifier))->selection, "2-Set Korean");
  EXPECT_EQ(host->find(By::identifier(AddRuleView::sourceBIdentifier))->selection, "ABC");
  EXPECT_EQ(hint(), text(Key::addRuleKeyHint));
  EXPECT_FALSE(addEnabled());
  shoot(*host, "add-rule-empty");
}

TEST_F(AddRuleTest, ATapFromTheEngineIsRecordedAndAdded) {
  open();
  ASSERT_TRUE(capture());
  EXPECT_TRUE(capturing());
  // Starting a capture asks the engine to begin capturing and installs one event monitor, for the
  // shortcut recorder.
  EXPECT_EQ(calls, (Calls{"engine.beginCapture"}));
  EXPECT_EQ(controlOf(*monitors).installed().size(), 1u);
  shoot(*host, "add-rule-capturing");
  // Hands the engine's capture callback a left Command tap, as the engine would on a real tap; the
  // explicit rebuild then shows its result.
  engine->capture(MK::leftCommand);
  host->rebuild();
  EXPECT_FALSE(capturing());
  // The recorded tap ends the capture and removes the monitor it installed.
  EXPECT_TRUE(controlOf(*monitors).installed().empty());
  EXPECT_TRUE(shows(*host, L10n::keyName(MK::leftCommand)));
  EXPECT_TRUE(addEnabled());
  shoot(*host, "add-rule-captured");
  // Add closes the sheet and appends the new rule after r1.
  ASSERT_TRUE(host->tap(By::text(text(Key::addRuleAdd))));
  EXPECT_FALSE(sheetShown());
  ASSERT_EQ(switching->rules().size(), 2u);
  EXPECT_EQ(switching->rules()[1].trigger, Trigger::modifierTap(MK::leftCommand));
}

TEST_F(AddRuleTest, EscapeEndsACaptureAndASecondEscapeClosesTheSheet) {
  open();
  capture();
  calls.clear();
  // Key code 53 is Escape: while capturing, it cancels the engine capture and keeps the sheet
  // open.
  EXPECT_TRUE(host->pressKey(53));
  EXPECT_TRUE(sheetShown());
  EXPECT_FALSE(capturing());
  EXPECT_EQ(calls, (Calls{"engine.cancelCapture"}));
  // With no capture running, Escape closes the sheet.
  EXPECT_TRUE(host->pressKey(53));
  EXPECT_FALSE(sheetShown());
}

TEST_F(AddRuleTest, ReturnDuringACaptureIsRecordedNotAdded) {
  open();
  engine->capture = nullptr;
  capture();
  engine->capture(MK::leftCommand);  // a first trigger, Add enabled
  host->rebuild();
  ASSERT_TRUE(addEnabled());
  capture();
  // Key code 36, Return, arrives while the second capture runs and is taken as the shortcut rather
  // than pressing Add.
  EXPECT_TRUE(host->pressKey(36));
  EXPECT_TRUE(sheetShown()) << "Return went to the recorder, not to Add";
  EXPECT_EQ(switching->rules().size(), 1u);
  EXPECT_TRUE(shows(*host, L10n::shortcutName({36, {}})));
  // A bare Return is no allowed shortcut: the issue shows and Add is off.
  EXPECT_TRUE(shows(*host, text(Key::issueDisallowedShortcut)));
  // The bare Return replaces the earlier valid trigger, so Add turns off.
  EXPECT_FALSE(addEnabled());
  shoot(*host, "add-rule-invalid");
}

TEST_F(AddRuleTest, AnEarlierCapturesTimeOutDoesNothing) {
  open();
  capture();
  engine->capture(MK::leftCommand);
  capture();
  // Each capture scheduled its own timeout, both 15 seconds after their start.
  ASSERT_EQ(scheduled.size(), 2u);
  EXPECT_DOUBLE_EQ(scheduled[0].first, 15.0);
  // Runs the first capture's timeout after a second capture began; it belongs to a capture that is
  // over, so the capture still runs and the hint is unchanged.
  scheduled[0].second();
  host->rebuild();
  EXPECT_TRUE(capturing());
  EXPECT_EQ(hint(), text(Key::addRuleKeyHint));
  calls.clear();
  // The current capture's timeout cancels the engine capture, removes the monitor and shows the
  // timed-out hint.
  scheduled[1].second();
  host->rebuild();
  EXPECT_FALSE(capturing());
  EXPECT_EQ(hint(), text(Key::addRuleCaptureTimedOut));
  EXPECT_EQ(calls, (Calls{"engine.cancelCapture"}));
  EXPECT_TRUE(controlOf(*monitors).installed().empty());
  EXPECT_TRUE(shows(*host, L10n::keyName(MK::leftCommand))) << "the earlier trigger stays";
  shoot(*host, "add-rule-timed-out");
}

TEST_F(AddRuleTest, WithTheEngineStoppedNeitherRecorderStarts) {
  open();
  // With the engine stopped, tapping capture only shows the needs-engine hint.
  engine->setState(EngineState::stopped());
  calls.clear();
  capture();
  EXPECT_EQ(hint(), text(Key::addRuleNeedsEngine));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(controlOf(*monitors).installed().empty());
  // Command with key code 12: no recorder is listening, so the host reports the key unhandled and
  // no shortcut appears.
  EXPECT_TRUE(host->pressKey(12, flagsFor({MK::leftCommand})) == false);
  EXPECT_FALSE(shows(*host, L10n::shortcutName({12, {MK::leftCommand}})));
  shoot(*host, "add-rule-engine-stopped");
}

TEST_F(AddRuleTest, AShortcutWithoutAccessibilityWarnsWithoutBlocking) {
  // Without Accessibility the shortcut recorder still takes a Control and Space shortcut; the note
  // appears while Add stays enabled.
  settings->accessibility = false;
  open();
  capture();
  EXPECT_TRUE(host->pressKey(49, flagsFor({MK::leftControl})));
  EXPECT_TRUE(shows(*host, text(Key::addRuleAccessibilityNote)));
  EXPECT_TRUE(addEnabled());
  // The sheet going away ends what it started.
  capture();
  calls.clear();
  // Cancelling mid-capture closes the sheet, removes the monitor, and the first thing sent to the
  // engine is the capture's cancel.
  ASSERT_TRUE(host->tap(By::text(text(Key::addRuleCancel))));
  EXPECT_FALSE(sheetShown());
  EXPECT_TRUE(controlOf(*monitors).installed().empty());
  EXPECT_EQ(calls.front(), "engine.cancelCapture");
}

// ---- Sources, typo correction, input method ----------------------------------

TEST_F(SwitchingViewTest, SourcesShowTheirLabelsThePillAndTheNote) {
  std::vector<InputSourceInfo> sources{kABC, kKorean, kPalette};
  // The lambda holds the vector by reference, so clearing it below changes what the next rebuild
  // shows; kPalette is given as the current source.
  auto host = sectionHost([&sources] { return SourcesSection(sources, kPalette.id).padding(20); }, {720, 520});
  // Three sources give two dividers.
  EXPECT_EQ(host->findAll(By::role(Role::divider)).size(), 2u);
  EXPECT_TRUE(shows(*host, "한"));
  EXPECT_TRUE(host->find(By::text(kABC.id))->isTextSelectable);
  // Only the current source, kPalette, carries the current pill.
  EXPECT_EQ(host->findAll(By::text(text(Key::sourceCurrent))).size(), 1u);
  EXPECT_TRUE(shows(*host, text(Key::sourceNotSelectable)));
  shoot(*host, "sources");

  sources.clear();
  // With no sources the empty text shows and no divider remains.
  host->rebuild();
  EXPECT_TRUE(shows(*host, text(Key::sourcesEmpty)));
  EXPECT_FALSE(host->find(By::role(Role::divider)));
}

TEST_F(SwitchingViewTest, ARefusedExceptionStaysInTheField) {
  auto host =
      sectionHost([this] { return component<TypoCorrectionSection>(typo, privacyPanes()).padding(20); }, {640, 640});
  const By field = By::identifier(TypoCorrectionSection::exceptionFieldIdentifier);
  const By add = By::text(text(Key::typoExceptionAdd)).withRole(Role::button);
  // Add is disabled while the field is empty.
  EXPECT_FALSE(host->find(add)->isEnabled);
  // Return still offers the empty text; it is refused and the invalid message shows.
  ASSERT_TRUE(host->submit(field));  // Return offers the empty text, which is refused
  EXPECT_TRUE(shows(*host, text(Key::typoExceptionInvalid)));
  // Spaces alone keep Add disabled.
  host->setText(field, "   ");
  EXPECT_FALSE(host->find(add)->isEnabled);
  host->setText(field, "a b");
  ASSERT_TRUE(host->tap(add));
  // A word with an inner space is refused and left in the field for editing.
  EXPECT_EQ(host->find(field)->textValue, "a b");
  EXPECT_TRUE(shows(*host, text(Key::typoExceptionInvalid)));
  shoot(*host, "typo-refused-word");

  // Surrounding spaces are dropped: the word is added as "kubectl" and the field clears.
  host->setText(field, " kubectl ");
  ASSERT_TRUE(host->tap(add));
  EXPECT_EQ(host->find(field)->textValue, "");
  EXPECT_FALSE(shows(*host, text(Key::typoExceptionInvalid)));
  EXPECT_TRUE(shows(*host, "kubectl"));
  // The title counts the one exception.
  EXPECT_TRUE(shows(*host, text(Key::typoExceptionsTitle, std::int64_t{1})));
  ASSERT_TRUE(host->tap(By::text(text(Key::typoExceptionRemove))));
  EXPECT_TRUE(typo->exceptionWords().empty());
}

TEST_F(SwitchingViewTest, TheTypoNoticeComesWithBothSettingsButtons) {
  auto host =
      sectionHost([this] { return component<TypoCorrectionSection>(typo, privacyPanes()).padding(20); }, {640, 560});
  // The tap cannot start and Accessibility is missing, so turning the feature on fails and the
  // switch falls back to off.
  typoTap->startSucceeds = false;
  accessibility = false;
  ASSERT_TRUE(host->setOn(By::identifier(TypoCorrectionSection::enabledIdentifier), true));
  EXPECT_FALSE(host->find(By::identifier(TypoCorrectionSection::enabledIdentifier))->isOn.value_or(true));
  EXPECT_TRUE(shows(*host, text(Key::typoNoPermission)));
  calls.clear();
  // Both permission buttons fire, in this order, through the section's privacyPanes.
  ASSERT_TRUE(host->tap(By::text(text(Key::actionOpenAccessibility))));
  ASSERT_TRUE(host->tap(By::text(text(Key::actionOpenInputMonitoring))));
  EXPECT_EQ(calls, (Calls{"open accessibility", "open input monitoring"}));
  // Korean spelling can change while the feature is off.
  ASSERT_TRUE(host->flip(By::identifier(TypoCorrectionSection::spellingIdentifier)));
  EXPECT_FALSE(typo->koreanSpellingEnabled());
  shoot(*host, "typo-notice");
  // A change made elsewhere redraws the card: it follows the controller.
  typo->setKoreanSpelling(true);
  EXPECT_TRUE(host->needsRebuild());
  EXPECT_EQ(host->find(By::identifier(TypoCorrectionSection::spellingIdentifier))->isOn, true);
}

TEST_F(SwitchingViewTest, TheInputMethodSectionInEachStatus) {
  auto host = sectionHost([this] { return component<InputMethodSection>(inputMethod, privacyPanes()).padding(20); },
                          {640, 560});
  // Korean, with the dubeolsik layout; its first field is true, the English state below has it
  // false.
  const auto korean = PommelIMEBridge::State{true, IMELanguage::korean, "dubeolsik"};
  const struct {
    const char* name;
    Status status;
    InputMethodControlling::SetupPhase phase;
    std::optional<PommelIMEBridge::State> state;
    bool update;
    bool current;
    std::vector<Key> shown;
    std::vector<Key> hidden;
  } cases[] = {
      {"not-bundled",
       Status::notBundled,
       InputMethodControlling::SetupPhase::idle,
       std::nullopt,
       false,
       false,
       {Key::imeStatusNotBundled},
       {Key::imeGuideTitle, Key::imeSetUp, Key::imePermissionNote}},
      {"not-installed",
       Status::notInstalled,
       InputMethodControlling::SetupPhase::idle,
       std::nullopt,
       false,
       false,
       {Key::imeStatusNotInstalled, Key::imeGuideTitle, Key::imeSetUp, Key::imeOpenKeyboardSettings,
        Key::imePermissionNote},
       {Key::imeAutoConvert}},
      {"needs-source-working",
       Status::needsInputSource,
       InputMethodControlling::SetupPhase::working,
       std::nullopt,
       false,
       false,
       {Key::imeStatusNeedsSource, Key::imeSetUpWorking},
       {Key::imeSetUp}},
      {"ready",
       Status::ready,
       InputMethodControlling::SetupPhase::idle,
       korean,
       false,
       false,
       {Key::imeStatusReady, Key::imeSelect, Key::imeAutoConvert, Key::imeShiftSpaceHint},
       {Key::imeGuideTitle}},
      {"ready-update",
       Status::ready,
       InputMethodControlling::SetupPhase::idle,
       std::nullopt,
       true,
       true,
       {Key::imeUpdateAvailable, Key::imeReinstall},
       {Key::imeSelect}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets the controller fields the section reads, then rebuilds; the notice text shows
    // in every case except when the input method is not bundled.
    inputMethod->installerStatus = c.status;
    inputMethod->phase = c.phase;
    inputMethod->current = c.state;
    inputMethod->update = c.update;
    inputMethod->inUse = c.current;
    inputMethod->noticeText = std::string("A notice");
    host->rebuild();
    for (const Key k : c.shown) EXPECT_TRUE(shows(*host, text(k))) << text(k);
    for (const Key k : c.hidden) EXPECT_FALSE(shows(*host, text(k))) << text(k);
    EXPECT_EQ(shows(*host, "A notice"), c.status != Status::notBundled);
    shoot(*host, std::string("ime-") + c.name);
  }
  // The last case was ready-update with no state, so the status shows without a middle-dot
  // language part.
  EXPECT_TRUE(shows(*host, text(Key::imeStatusReady)));
  EXPECT_FALSE(shows(*host, "\u00B7")) << "no language before the state is known";
  EXPECT_TRUE(host->find(By::identifier(InputMethodSection::autoConvertIdentifier))->isOn.value_or(false));

  // Once the state is known as English, the current-language line names it.
  inputMethod->current = PommelIMEBridge::State{false, IMELanguage::english, std::nullopt};
  host->rebuild();
  EXPECT_TRUE(shows(*host, text(Key::imeCurrentLanguage, text(Key::imeLanguageEnglish))));
  calls.clear();
  ASSERT_TRUE(host->setOn(By::identifier(InputMethodSection::autoConvertIdentifier), true));
  ASSERT_TRUE(host->tap(By::text(text(Key::imeReinstall))));
  // The switch and the reinstall button reach the controller in the order used.
  EXPECT_EQ(calls, (Calls{"ime.autoConvert on", "ime.install"}));
  // The card follows the controller's own announcements.
  ASSERT_FALSE(host->needsRebuild());
  inputMethod->objectWillChange().send();
  EXPECT_TRUE(host->needsRebuild());
}

TEST_F(SwitchingViewTest, TheSectionAsksForADeepRefreshEachTimeItComesOnScreen) {
  bool shown = true;
  auto host = sectionHost(
      [&] { return shown ? component<InputMethodSection>(inputMethod, privacyPanes()) : EmptyView(); }, {720, 520});
  // Shown, hidden, shown again: two appearances give two deep refreshes, however many rebuilds the
  // section stays on screen through.
  host->rebuild();
  shown = false;
  host->rebuild();
  shown = true;
  host->rebuild();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ime.refresh deep"), 2);
}

// ---- The pane -----------------------------------------------------------------

TEST_F(SwitchingViewTest, ThePaneStacksTheFourSectionsUnderItsTitle) {
  writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, kKorean),
              rule("r2", Trigger::shortcut({49, {MK::leftControl}}), kABC, kRussian, true, false)});
  // A known Korean state, so the input method card shows its ready content.
  inputMethod->current = PommelIMEBridge::State{true, IMELanguage::korean, "dubeolsik"};
  startedForViews();
  // As the settings view builds it, which rebuilds it on every change of
  // what it observes: the host's observation stands in for that.
  auto host = hostOf(
      [this] {
        PaneParts parts;
        TypoCorrectionFeature::addPaneParts(parts, typo);
        InputMethodFeature::addPaneParts(parts, inputMethod);
        return SwitchingFeature::pane(switching, pommelbox::privacyPanes(settings), parts).make({});
      },
      {760, 900});
  EXPECT_TRUE(host->find(By::role(Role::scrollView)));
  // The title, rules, sources, typo card and input method card must appear top to bottom in that
  // order.
  const double title = host->find(By::text(text(Key::tabSwitching)))->frame.y;
  const double rules = host->find(By::text(text(Key::rulesAdd)))->frame.y;
  const double sources = host->find(By::text(text(Key::sourcesTitle)))->frame.y;
  const double typoCard = host->find(By::text(text(Key::typoTitle)))->frame.y;
  const double imeCard = host->find(By::text(text(Key::imeTitle)))->frame.y;
  EXPECT_LT(title, rules);
  EXPECT_LT(rules, sources);
  EXPECT_LT(sources, typoCard);
  EXPECT_LT(typoCard, imeCard);
  // Three between four sections, one between two rules, two among the three sources, and two
  // inside each card: ten in all.
  EXPECT_EQ(host->findAll(By::role(Role::divider)).size(), 3u + 1u + 2u + 2u + 2u)
      << "three between the sections, one between the rules, two between the sources, two in each card";
  shoot(*host, "switching-pane");

  // Each section is handed its piece of the model: the sources as published,
  // the app's settings pages behind the cards' permission buttons.
  EXPECT_TRUE(shows(*host, kKorean.id));
  // The new list reaches the sources section through the model's sourcesChanged.
  directory->sources = {kABC, kRussian};
  switching->sourcesChanged();
  EXPECT_FALSE(shows(*host, kKorean.id));
  EXPECT_TRUE(shows(*host, kRussian.id));
  calls.clear();
  // The cards' permission buttons now go through the app's settings pages, not this fixture's
  // privacyPanes.
  ASSERT_TRUE(host->tap(By::text(text(Key::actionOpenAccessibility))));
  ASSERT_TRUE(host->tap(By::text(text(Key::actionOpenInputMonitoring))));
  EXPECT_EQ(calls, (Calls{"settings.openAccessibility", "settings.openInputMonitoring"}));
}

TEST_F(SwitchingViewTest, AFeatureLeftOutOfTheBuildLeavesOutItsSection) {
  startedForViews();
  const struct {
    const char* name;
    bool typo;
    bool inputMethod;
  } cases[] = {{"no typo correction", false, true}, {"no input method", true, false}, {"neither", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the modules of the build fill in their sections.
    PaneParts parts;
    if (c.typo) TypoCorrectionFeature::addPaneParts(parts, typo);
    if (c.inputMethod) InputMethodFeature::addPaneParts(parts, inputMethod);
    const SwitchingPaneContent content{.switching = switching,
                                       .typoCorrection = parts.take(SwitchingPaneSlots::typoCorrection)(privacyPanes()),
                                       .inputMethod = parts.take(SwitchingPaneSlots::inputMethod)(privacyPanes())};
    // The lambda holds content by reference; content outlives the host within each pass.
    auto host = hostOf([&content] { return SwitchingPane(content); }, {760, 900});
    EXPECT_EQ(shows(*host, text(Key::typoTitle)), c.typo);
    EXPECT_EQ(shows(*host, text(Key::imeTitle)), c.inputMethod);
    // No rules and no sources: only the dividers between the sections and
    // the two of each card that is there.
    EXPECT_EQ(host->findAll(By::role(Role::divider)).size(), 1u + (c.typo ? 3u : 0u) + (c.inputMethod ? 3u : 0u));
  }
}

}  // namespace
}  // namespace pommelbox::models_test
