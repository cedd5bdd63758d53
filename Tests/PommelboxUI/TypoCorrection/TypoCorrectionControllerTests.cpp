/*
 * Exercises the typo-correction controller through its factory, wired to a fake event tap, a
 * replacer that applies nothing, ephemeral defaults and a separate load queue. Each test builds a
 * controller with make() and drives it through settings, the on/off switch, permission checks and
 * front-app changes. It then reads the outcome back from the controller itself, the corrector's
 * context, the model box or the stored defaults. Model loads run on the load queue and land on the
 * main run loop, so a test that switches the controller on calls landModel() before looking at the
 * model.
 */
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"

#include <gtest/gtest.h>

#include <atomic>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/Typo/TypoReplacing.h"
#include "PommelboxUI/L10n/L10n.h"
#include "Support/FactoryOnly.h"

namespace pommelbox {
namespace {

// make() is the only way to one.
static_assert(
    !testing_support::BuildableWithoutItsFactory<TypoCorrectionController, TypoCorrectionController::Dependencies>);

using platform::PlistValue;

// Counts start attempts and reports running only once some start has succeeded; stop() clears it,
// and tests also clear it by hand to make the tap look stopped on its own.
class FakeTypoTap final : public TypoCorrectionTapControlling {
 public:
  bool isRunning() const override { return running; }
  bool start() override {
    ++starts;
    // OR-ing keeps an already running tap running even when startSucceeds is false.
    running = running || startSucceeds;
    return running;
  }
  void stop() override { running = false; }
  bool startSucceeds = true;
  bool running = false;
  int starts = 0;
};

// Turns every replacement down by returning false, so no test here depends on text actually being
// replaced.
class NoReplacer final : public TypoReplacing {
 public:
  bool apply(const TypoSession::Replacement&, ReplayFinished) override { return false; }
};

class TypoControllerTest : public ::testing::Test {
 protected:
  // Binds the services to the test's thread before anything uses the main queue or run loop.
  TypoControllerTest() { services.bindMainThread(); }

  // The lambdas capture this and read the fixture's fields on each call, so a test may change
  // permissions, languages or word-list readability after make() and the controller sees the new
  // value.
  std::shared_ptr<TypoCorrectionController> make() {
    return TypoCorrectionController::create({
        .tap = tap,
        .corrector = corrector,
        .modelBox = box,
        .accessibilityGranted = [this] { return accessibility; },
        .inputMonitoringGranted = [this] { return inputMonitoring; },
        .requestAccessibility = [this] { requests.push_back("accessibility"); },
        .requestInputMonitoring = [this] { requests.push_back("inputMonitoring"); },
        .languages = [this] { return languages; },
        .loadModel = [this]() -> std::shared_ptr<const EnglishModel> {
          // loads is atomic because this lambda may run on the load queue's thread rather than the
          // test's.
          ++loads;
          // Returning null is how an unreadable word list reaches the controller; the failed-load
          // test relies on it.
          if (!wordListReadable) return nullptr;
          return std::make_shared<EnglishModel>(std::vector<std::string>{"hello", "world"}, std::vector<std::string>{},
                                                nullptr);
        },
        .mainQueue = &services.mainQueue(),
        .loadQueue = loadQueue,
        .settings = defaults,
    });
  }
  // Lets a model load finish and land.
  void landModel() {
    // An empty sync returns only after every load queued before it has finished; the run loop then
    // runs what that load posted to the main queue, up to the current manual time.
    EXPECT_TRUE(loadQueue->sync([] {}));
    services.mainRunLoop().runUntil(clock.now());
  }
  std::string text(L10n::Key key) const { return L10n::t(key); }

  // A manual clock, so run-loop timing never depends on real time.
  platform::ManualClock clock{50};
  // Ephemeral defaults mean every fixture starts with nothing stored and each controller reads its
  // built-in defaults.
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  std::shared_ptr<platform::DefaultsDomain> defaults = services.standardDefaults();
  std::shared_ptr<FakeTypoTap> tap = std::make_shared<FakeTypoTap>();
  std::shared_ptr<TypoCorrector> corrector = TypoCorrector::create(
      {.replacer = std::make_shared<NoReplacer>(), .schedule = TypoCorrector::defaultSchedule(services.mainQueue())});
  std::shared_ptr<EnglishModelBox> box = std::make_shared<EnglishModelBox>();
  std::shared_ptr<platform::DispatchQueue> loadQueue = std::make_shared<platform::DispatchQueue>("load");
  // One Korean input source gives the controller exactly one typing language unless a test clears
  // the list.
  TypingLanguageList languages = LanguageCatalog::languages({"com.apple.inputmethod.Korean.2SetKorean"}, nullptr);
  bool accessibility = true;
  bool inputMonitoring = true;
  bool wordListReadable = true;
  std::atomic<int> loads{0};
  std::vector<std::string> requests;
};

// Three stages: untouched defaults, then stored values of the expected types, then values of the
// wrong types.
TEST_F(TypoControllerTest, SettingsAndTheirDefaults) {
  {
    auto typo = make();
    EXPECT_FALSE(typo->isEnabled());
    EXPECT_TRUE(typo->koreanSpellingEnabled());
    // Seven bundle IDs are excluded by default; resetExcluded later writes the same seven back.
    EXPECT_EQ(typo->excludedBundleIDs().size(), 7u);
    EXPECT_TRUE(typo->exceptionWords().empty());
  }
  ASSERT_TRUE(defaults->set(TypoCorrectionController::koreanSpellingKey, PlistValue(false)));
  ASSERT_TRUE(defaults->set(TypoCorrectionController::excludedKey, PlistValue(PlistValue::Array{})));
  ASSERT_TRUE(
      defaults->set(TypoCorrectionController::exceptionsKey,
                    PlistValue(PlistValue::Array{PlistValue(std::string("a b")), PlistValue(std::string("x"))})));
  // A string, not a boolean, so the switch still reads as off.
  ASSERT_TRUE(defaults->set(TypoCorrectionController::enabledKey, PlistValue(std::string("YES"))));
  {
    auto typo = make();
    EXPECT_FALSE(typo->koreanSpellingEnabled());
    EXPECT_TRUE(typo->excludedBundleIDs().empty());
    EXPECT_EQ(typo->exceptionWords(), (std::vector<std::string>{"a b", "x"}));  // stored words stay as stored
    EXPECT_FALSE(typo->isEnabled());
  }
  // An integer is not taken as the Korean-spelling flag, so it falls back to on; an exception list
  // with one non-string entry is dropped as a whole, the string entry with it.
  ASSERT_TRUE(defaults->set(TypoCorrectionController::koreanSpellingKey, PlistValue(std::int64_t{0})));
  ASSERT_TRUE(
      defaults->set(TypoCorrectionController::exceptionsKey,
                    PlistValue(PlistValue::Array{PlistValue(std::string("kept")), PlistValue(std::int64_t{3})})));
  auto typo = make();
  EXPECT_TRUE(typo->koreanSpellingEnabled());
  EXPECT_TRUE(typo->exceptionWords().empty());
}

// With the switch off, start() neither loads the model, nor starts the tap, nor fills the
// corrector's context.
TEST_F(TypoControllerTest, StartWhileOffDoesNothing) {
  auto typo = make();
  typo->start();
  landModel();
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(tap->starts, 0);
  EXPECT_TRUE(corrector->context().languages.empty());
}

TEST_F(TypoControllerTest, ExceptionWords) {
  auto typo = make();
  const std::string forty(40, 'a');
  const struct {
    std::string word;
    bool added;
  } cases[] = {
      {"  Kubectl  ", true},
      {"KUBECTL", false},         // listed, in other capitals
      {" x ", false},             // one character
      {"\u00A0git\u2028", true},  // NBSP and a line separator trimmed
      {"a b", false},
      {"a\tb", false},
      {"ab\u3000cd", false},  // an ideographic space inside
      {forty, true},
      {forty + "b", false},
      {"\U0001F469\u200D\U0001F4BB", false},  // one ZWJ emoji is one character
      {"\U0001F469\u200D\U0001F4BB\U0001F680", true},
      {"STRASSE", true},
      {"stra\u00DFe", false},  // ß folds to ss
      {"\u0130ZM\u0130R", true},
      {"i\u0307zmi\u0307r", false},  // İ folds to i with a dot above
      {"", false},
  };
  // The running count is checked after every case, so a rejected word must leave the list's size
  // unchanged.
  std::size_t count = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(typo->addException(c.word), c.added) << c.word;
    if (c.added) ++count;
    EXPECT_EQ(typo->exceptionWords().size(), count) << c.word;
  }
  // Words are kept trimmed, in the capitals first given and in the order they were added.
  EXPECT_EQ(typo->exceptionWords().front(), "Kubectl");
  EXPECT_EQ(typo->exceptionWords()[1], "git");
  // The corrector's context holds the lower-cased form.
  EXPECT_TRUE(corrector->context().exceptions.contains("kubectl"));
  const auto stored = defaults->object(TypoCorrectionController::exceptionsKey);
  ASSERT_TRUE(stored && stored->array());
  EXPECT_EQ(stored->array()->size(), count);

  typo->removeException(" kubectl");  // not trimmed: nothing removed, but written
  EXPECT_EQ(typo->exceptionWords().size(), count);
  // Removal matches regardless of capitals, so this removes the stored "Kubectl".
  typo->removeException("KUBECTL");
  EXPECT_EQ(typo->exceptionWords().size(), count - 1);
  EXPECT_FALSE(corrector->context().exceptions.contains("kubectl"));
}

TEST_F(TypoControllerTest, SwitchingOnLoadsTheModelOnceAndTheContextFollowsTheSettings) {
  auto typo = make();
  typo->frontmostAppChanged("com.example.Editor");
  typo->setEnabled(true);
  // A second switch-on while the first load is still running does not start another load.
  typo->setEnabled(true);
  EXPECT_TRUE(typo->isLoadingModel());
  landModel();
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(typo->isLoadingModel());
  ASSERT_TRUE(box->value);
  EXPECT_TRUE(box->value->isDictionaryWord("hello"));
  // After a successful load, switching on again loads nothing more.
  typo->setEnabled(true);
  landModel();
  EXPECT_EQ(loads, 1);  // not repeated after success

  const TypoCorrectionContext& context = corrector->context();
  EXPECT_EQ(context.frontmostBundleID, "com.example.Editor");
  EXPECT_EQ(context.languages.size(), 1u);
  EXPECT_TRUE(context.koreanSpelling);
  EXPECT_TRUE(context.excludedBundleIDs.contains("com.apple.Terminal"));
  typo->setKoreanSpelling(false);
  EXPECT_FALSE(corrector->context().koreanSpelling);
  EXPECT_EQ(defaults->boolOnly(TypoCorrectionController::koreanSpellingKey), false);

  // Bundle IDs are trimmed on adding; the upper-case copy that follows counts as a duplicate,
  // leaving seven defaults plus one.
  typo->addExcluded(" org.example.App ");
  EXPECT_TRUE(corrector->context().excludedBundleIDs.contains("org.example.App"));
  typo->addExcluded("ORG.EXAMPLE.APP");
  EXPECT_EQ(typo->excludedBundleIDs().size(), 8u);
  // Removal ignores case as well.
  typo->removeExcluded("org.example.app");
  EXPECT_FALSE(corrector->context().excludedBundleIDs.contains("org.example.App"));
  typo->resetExcluded();
  // resetExcluded writes the seven default IDs back to the stored list.
  EXPECT_EQ(defaults->object(TypoCorrectionController::excludedKey)->array()->size(), 7u);
}

TEST_F(TypoControllerTest, AFailedLoadIsTriedAgainAtTheNextStart) {
  wordListReadable = false;
  auto typo = make();
  typo->setEnabled(true);
  landModel();
  EXPECT_FALSE(box->value);
  EXPECT_FALSE(typo->isLoadingModel());
  // A failed load leaves no notice and clears the loading flag.
  EXPECT_EQ(typo->notice(), std::nullopt);
  wordListReadable = true;
  // Switching off and on again starts a fresh load, which this time succeeds and is the second one
  // counted.
  typo->setEnabled(false);
  typo->setEnabled(true);
  landModel();
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(box->value);
}

TEST_F(TypoControllerTest, ALoadThatLandsAfterTheControllerIsGoneIsDropped) {
  auto typo = make();
  typo->setEnabled(true);
  // The last reference goes before the load lands, so the loaded model never reaches the box.
  typo.reset();
  landModel();
  EXPECT_FALSE(box->value);
}

TEST_F(TypoControllerTest, SwitchingOnAsksForEachMissingPermission) {
  const struct {
    bool accessibility;
    bool inputMonitoring;
    std::vector<std::string> requests;
  } cases[] = {
      {true, false, {"inputMonitoring"}},
      {false, true, {"accessibility"}},
      {false, false, {"accessibility", "inputMonitoring"}},
  };
  for (const auto& c : cases) {
    // The tap can never start, so what is requested depends only on which permission checks fail.
    tap->startSucceeds = false;
    accessibility = c.accessibility;
    inputMonitoring = c.inputMonitoring;
    requests.clear();
    auto typo = make();
    typo->setEnabled(true);
    // The switch falls back to off, the no-permission notice shows, and nothing is written under
    // the enabled key.
    EXPECT_FALSE(typo->isEnabled());
    EXPECT_EQ(typo->notice(), text(L10n::Key::typoNoPermission));
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(defaults->object(TypoCorrectionController::enabledKey), std::nullopt);
  }
}

TEST_F(TypoControllerTest, NoTypingLanguageShowsItsNoticeWhileRunning) {
  // With no typing language the controller still switches on and stores it, showing a notice until
  // switched off.
  languages.clear();
  auto typo = make();
  typo->setEnabled(true);
  EXPECT_TRUE(typo->isEnabled());
  EXPECT_EQ(typo->notice(), text(L10n::Key::typoNoKoreanSource));
  EXPECT_EQ(defaults->boolOnly(TypoCorrectionController::enabledKey), true);
  typo->setEnabled(false);
  EXPECT_EQ(typo->notice(), std::nullopt);
  EXPECT_FALSE(tap->running);
}

TEST_F(TypoControllerTest, LaunchWithoutPermissionsWaitsForTheRetry) {
  // The switch is stored as on before the controller exists, so start() turns it on as at launch.
  ASSERT_TRUE(defaults->set(TypoCorrectionController::enabledKey, PlistValue(true)));
  tap->startSucceeds = false;
  inputMonitoring = false;
  auto typo = make();
  typo->start();
  EXPECT_TRUE(typo->isEnabled());
  EXPECT_EQ(typo->notice(), text(L10n::Key::typoNoPermission));
  // start() at launch asks for no permission; only switching on does.
  EXPECT_TRUE(requests.empty());
  // After start() and one retry with input monitoring still missing, the tap has been asked to
  // start exactly once.
  typo->retryIfNeeded();
  EXPECT_EQ(tap->starts, 1);

  inputMonitoring = true;
  tap->startSucceeds = true;
  typo->retryIfNeeded();
  EXPECT_TRUE(tap->running);
  EXPECT_EQ(typo->notice(), std::nullopt);

  // The tap stopping by itself: a notice, the switch stays on, the retry restarts it.
  tap->running = false;
  // Calling the tap's stop callback after clearing running makes the tap look as if it stopped on
  // its own.
  tap->onStopped();
  EXPECT_EQ(typo->notice(), text(L10n::Key::typoTapStopped));
  EXPECT_TRUE(typo->isEnabled());
  typo->retryIfNeeded();
  EXPECT_TRUE(tap->running);
  EXPECT_EQ(typo->notice(), std::nullopt);

  accessibility = false;  // withdrawn
  // A retry with a permission gone stops the running tap and brings the permission notice back.
  typo->retryIfNeeded();
  EXPECT_FALSE(tap->running);
  EXPECT_EQ(typo->notice(), text(L10n::Key::typoNoPermission));

  // shutdown leaves the switch on, both in the controller and in defaults.
  typo->shutdown();
  EXPECT_TRUE(typo->isEnabled());
  EXPECT_EQ(defaults->boolOnly(TypoCorrectionController::enabledKey), true);
}

TEST_F(TypoControllerTest, AStopReportWhileOffChangesNothing) {
  auto typo = make();
  int changes = 0;
  // Counts change notifications; a stop report while off must send none.
  auto token = typo->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  tap->onStopped();
  EXPECT_EQ(typo->notice(), std::nullopt);
  EXPECT_EQ(changes, 0);
  // After the controller is gone, the callback must not reach it.
  typo.reset();
  tap->onStopped();  // held weakly
}

// Each change, including a change to no front app, is written straight into the corrector's
// context.
TEST_F(TypoControllerTest, EachFrontAppChangeRefreshesTheContext) {
  auto typo = make();
  typo->frontmostAppChanged("com.example.A");
  EXPECT_EQ(corrector->context().frontmostBundleID, "com.example.A");
  typo->frontmostAppChanged(std::nullopt);
  EXPECT_EQ(corrector->context().frontmostBundleID, std::nullopt);
}

// An ephemeral controller ignores setEnabled and keeps exceptions only in memory; another
// ephemeral controller starts with an empty list.
TEST(TypoControllerEphemeral, NeverRunsAndKeepsNothing) {
  platform::ManualClock clock;
  platform::PlatformServices services({.clock = &clock, .ephemeralDefaults = true});
  services.bindMainThread();
  auto typo = TypoCorrectionController::ephemeral(services.mainQueue());
  typo->setEnabled(true);
  EXPECT_FALSE(typo->isEnabled());
  EXPECT_TRUE(typo->addException("word"));
  EXPECT_TRUE(TypoCorrectionController::ephemeral(services.mainQueue())->exceptionWords().empty());
}

}  // namespace
}  // namespace pommelbox
