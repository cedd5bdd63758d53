/*
 * Tests LiveTypoReplacer on a simulated desktop. The replacer erases a mistyped word with Deletes,
 * then either types corrected text directly or replays the original keys after switching input
 * source. It may also switch source afterwards and bring this program to the front and then the
 * editor back. posted() drains what was sent since its last call, shown as ⌫ for a Delete,
 * brackets for typed text, ␣ for Space and bare letters for key presses; run() advances the fake
 * clock. A replay waits for its switch to be seen, gives up after 0.4 s or on a typed key, and
 * reports through the ReplayFinished callback.
 */
#include "PommelboxCore/Typo/LiveTypoReplacer.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Typo/TypoDesktop.h"

namespace pommelbox {
namespace {

using typo_test::abcID;
using typo_test::romajiSourceID;
using typo_test::twoSetID;
using Replacement = TypoSession::Replacement;

// Builds a Replacement with no replay: no screen expectation, no target source and no keys, with
// switchTo as the optional source to switch to afterwards.
Replacement text(int deleteCount, std::string t, std::optional<std::string> switchTo = std::nullopt) {
  return {ScreenExpectation::none(), deleteCount, std::move(t), std::nullopt, "", false, std::move(switchTo)};
}

// Builds a replay Replacement. typed is the text expected on screen and is also what comes back
// when a replay fails; into is the source to switch to, and keys are the letters to press there.
Replacement replay(int deleteCount, std::string into, std::string keys, std::string typed, bool appendSpace = false,
                   std::string t = "") {
  return {ScreenExpectation::typed(std::move(typed)),
          deleteCount,
          std::move(t),
          std::move(into),
          std::move(keys),
          appendSpace,
          std::nullopt};
}

class Replacer : public typo_test::TypoDesktop {
 protected:
  std::shared_ptr<LiveTypoReplacer> replacer = makeReplacer();
  std::vector<bool> finished;
  // Each finished replay appends whether keys were really replayed; a refused apply never calls
  // it.
  TypoReplacing::ReplayFinished record() {
    return [this](bool replayed) { finished.push_back(replayed); };
  }
};

TEST_F(Replacer, ErasesTypesTheTextThenSpaceAndSwitchesSoonAfter) {
  ASSERT_TRUE(replacer->apply(text(7, "привет ", typo_test::russianSourceID)));
  EXPECT_EQ(posted(), "⌫⌫⌫⌫⌫⌫⌫[привет]␣");
  // The switch lands between 0.11 s and 0.13 s after the text is typed, not at once.
  run(0.11);
  EXPECT_EQ(currentSource(), abcID);
  run(0.02);
  EXPECT_EQ(currentSource(), typo_test::russianSourceID);

  ASSERT_TRUE(replacer->apply(text(1, "가")));
  EXPECT_EQ(posted(), "⌫[가]");
  // With nothing to erase or type, the replacement still counts as applied but posts nothing.
  ASSERT_TRUE(replacer->apply(text(0, "")));
  EXPECT_EQ(posted(), "");
}

TEST_F(Replacer, ReplaysFromAnInputMethodOnlyOnceTheSwitchIsSeen) {
  selectSource(twoSetID);
  controlOf(*services.inputSources()).setSwitchLatency(0.05);
  // From an input method the Deletes wait too. Nothing is posted until the 0.05 s switch is seen,
  // then come the Deletes, the keys and a Space because appendSpace is set.
  ASSERT_TRUE(replacer->apply(replay(7, abcID, "dkssud", "dkssud ", true), record()));
  EXPECT_TRUE(replacer->isReplaying());
  EXPECT_EQ(posted(), "");
  run(0.049);
  EXPECT_EQ(posted(), "");
  run(0.03);
  EXPECT_EQ(posted(), "⌫⌫⌫⌫⌫⌫⌫dkssud␣");
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_FALSE(replacer->isReplaying());
}

TEST_F(Replacer, ReplaysFromAPlainLayoutEraseBeforeTheSwitch) {
  controlOf(*services.inputSources()).setSwitchLatency(0.05);
  ASSERT_TRUE(replacer->apply(replay(9, romajiSourceID, "arigatou", "arigatou "), record()));
  // From a plain layout the Deletes go out at once, before the switch. The keys follow once the
  // switch is seen, with no Space since appendSpace is off.
  EXPECT_EQ(posted(), "⌫⌫⌫⌫⌫⌫⌫⌫⌫");
  run(0.1);
  EXPECT_EQ(posted(), "arigatou");
  EXPECT_EQ(finished, std::vector<bool>{true});
}

TEST_F(Replacer, RefusesWhatItCannotReplay) {
  struct Case {
    const char* name;
    Replacement replacement;
  };
  // Upper-case letters, digits, empty keys and a target that is not enabled are all refused up
  // front: nothing is posted, the source stays put and there is no callback.
  const Case cases[] = {
      {"an upper-case key", replay(7, twoSetID, "Dkssud", "Dkssud ")},
      {"a digit", replay(3, twoSetID, "rk1", "rk1 ")},
      {"no keys", replay(1, twoSetID, "", " ")},
      {"a target that is not enabled", replay(7, "com.apple.inputmethod.Korean.3SetKorean", "dkssud", "dkssud ")},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(replacer->apply(c.replacement, record())) << c.name;
    run(0.5);
    EXPECT_EQ(posted(), "") << c.name;
    EXPECT_EQ(currentSource(), abcID) << c.name;
  }
  EXPECT_TRUE(finished.empty());

  // Without accessibility every apply and erase is refused; with it, erase still refuses a count
  // of zero or less.
  controlOf(*services.accessibility()).revoke();
  EXPECT_FALSE(replacer->apply(text(3, "x")));
  EXPECT_FALSE(replacer->apply(replay(7, twoSetID, "dkssud", "dkssud ")));
  EXPECT_FALSE(replacer->erase(2));
  EXPECT_EQ(posted(), "");
  controlOf(*services.accessibility()).grant();
  EXPECT_FALSE(replacer->erase(0));
  EXPECT_FALSE(replacer->erase(-1));
  EXPECT_TRUE(replacer->erase(2));
  EXPECT_EQ(posted(), "⌫⌫");
}

TEST_F(Replacer, ASecondReplayWhileTheFirstWaitsIsRefused) {
  selectSource(twoSetID);
  controlOf(*services.inputSources()).setSwitchLatency(0.3);
  ASSERT_TRUE(replacer->apply(replay(7, abcID, "dkssud", "dkssud ")));
  // While the first replay waits for its 0.3 s switch, a second one is refused; once the first has
  // finished, another is accepted.
  EXPECT_FALSE(replacer->apply(replay(6, abcID, "ghbdtn", "ghbdtn ")));
  run(0.35);
  EXPECT_EQ(posted(), "⌫⌫⌫⌫⌫⌫⌫dkssud");
  EXPECT_TRUE(replacer->apply(replay(6, twoSetID, "ghbdtn", "ghbdtn ")));
}

TEST_F(Replacer, AReplayThatTypesNothingPutsTheErasedWordBack) {
  // From ABC the word goes before the switch; when the switch fails or is
  // not seen in 0.4 s, the user gets the word back and the caller learns
  // that nothing was replayed.
  controlOf(*services.inputSources()).refuseSelect(romajiSourceID, -50);
  // A switch refused outright fails at once: apply returns false, the erased word is typed back
  // from the expectation and no callback comes.
  EXPECT_FALSE(replacer->apply(replay(9, romajiSourceID, "arigatou", "arigatou "), record()));
  EXPECT_EQ(posted(), "⌫⌫⌫⌫⌫⌫⌫⌫⌫[arigatou ]");
  EXPECT_TRUE(finished.empty());

  controlOf(*services.inputSources()).refuseSelect(romajiSourceID, std::nullopt);
  controlOf(*services.inputSources()).setNeverConfirmed(romajiSourceID, true);
  ASSERT_TRUE(replacer->apply(replay(9, romajiSourceID, "arigatou", "arigatou "), record()));
  EXPECT_EQ(posted(), "⌫⌫⌫⌫⌫⌫⌫⌫⌫");
  // A switch that is never confirmed is given up between 0.39 s and 0.44 s, and only then does the
  // word come back and the callback report false.
  run(0.39);
  EXPECT_EQ(posted(), "");
  EXPECT_TRUE(finished.empty());
  run(0.05);
  EXPECT_EQ(posted(), "[arigatou ]");
  EXPECT_EQ(finished, std::vector<bool>{false});
  EXPECT_FALSE(replacer->isReplaying());

  // From an input method nothing was erased, so nothing comes back.
  selectSource(twoSetID);
  controlOf(*services.inputSources()).setNeverConfirmed(abcID, true);
  ASSERT_TRUE(replacer->apply(replay(5, abcID, "hello", "hello "), record()));
  run(0.5);
  EXPECT_EQ(posted(), "");
  EXPECT_EQ(finished, (std::vector<bool>{false, false}));
}

TEST_F(Replacer, AKeyTypedDuringTheWaitStopsTheReplay) {
  double lastKey = 0;
  // The replacer reads the last key time through this hook, so setting lastKey to the fake clock's
  // time makes a key appear typed mid-wait.
  replacer->setLastKeyAt([&] { return lastKey; });
  for (const bool fromPlainLayout : {false, true}) {
    selectSource(fromPlainLayout ? abcID : twoSetID);
    controlOf(*services.inputSources()).setSwitchLatency(0.1);
    const std::string target = fromPlainLayout ? romajiSourceID : abcID;
    ASSERT_TRUE(replacer->apply(replay(9, target, "arigatou", "arigatou "), record()));
    posted();
    run(0.05);
    lastKey = clock.now();
    run(0.1);
    // The source switch itself still happens; only the replay is dropped.
    EXPECT_EQ(currentSource(), target);
    // No Deletes, no keys: only a word erased before the switch comes back.
    EXPECT_EQ(posted(), fromPlainLayout ? "[arigatou ]" : "") << fromPlainLayout;
    EXPECT_EQ(finished.back(), false);
  }
}

class Reengaging : public Replacer {
 protected:
  Reengaging() { workspace().setFrontmostApplication(editor); }
  platform::Workspace::Control& workspace() { return controlOf(*services.workspace()); }
  // Who was activated, by name ("editor", "self", "other"), with "!" for
  // ignoring other applications.
  std::vector<std::string> activations() {
    std::vector<std::string> out;
    const auto self = services.workspace()->currentApplication().processIdentifier;
    for (const auto& a : workspace().activations()) {
      std::string name = a.processIdentifier == self                       ? "self"
                         : a.processIdentifier == editor.processIdentifier ? "editor"
                                                                           : "other";
      out.push_back(name + (a.options.ignoringOtherApps ? "!" : ""));
    }
    return out;
  }
  platform::RunningApplication editor = workspace().launch({.bundleIdentifier = "com.example.editor"});
};

TEST_F(Reengaging, MovesTheFocusToThisProgramAndBackAfterAKoreanSwitch) {
  ASSERT_TRUE(replacer->apply(text(3, "가 ", twoSetID)));
  run(0.11);
  EXPECT_TRUE(activations().empty());
  run(0.02);
  EXPECT_EQ(currentSource(), twoSetID);
  // Once the switch lands, this program activates itself while ignoring other applications. About
  // 0.06 to 0.12 s later it hands the front back to the editor without that flag.
  EXPECT_EQ(activations(), std::vector<std::string>{"self!"});
  run(0.06);
  EXPECT_EQ(activations(), std::vector<std::string>{"self!"});  // this program has the front
  run(0.06);
  EXPECT_EQ(activations(), (std::vector<std::string>{"self!", "editor"}));
  EXPECT_EQ(services.workspace()->frontmostApplication()->processIdentifier, editor.processIdentifier);
}

TEST_F(Reengaging, ActivatesAgainWhenTheApplicationKeptTheFront) {
  ASSERT_TRUE(replacer->apply(text(3, "가 ", twoSetID)));
  run(0.13);
  workspace().setFrontmostApplication(editor);  // it took the front back
  run(0.2);
  // Finding the editor still in front, it activates itself a second time before returning to the
  // editor.
  EXPECT_EQ(activations(), (std::vector<std::string>{"self!", "self!", "editor"}));
}

TEST_F(Reengaging, NeverAfterAKeyAnotherApplicationOrWhenTurnedOff) {
  double lastKey = 0;
  replacer->setLastKeyAt([&] { return lastKey; });
  struct Case {
    const char* name;
    std::function<void()> meanwhile;  // between the replacement and the switch
    std::optional<std::string> switchTo = twoSetID;
  };
  // Each case must leave activations unchanged: a key typed before the switch, another application
  // or this program already in front, the defaults key off, a target that is no Korean input
  // method, or a switch that is never confirmed.
  const Case cases[] = {
      {"a key 0.05 s later", [&] { lastKey = clock.now(); }},
      {"another application in front",
       [&] { workspace().setFrontmostApplication(workspace().launch({.bundleIdentifier = "com.example.other"})); }},
      {"this program in front",
       [&] { workspace().setFrontmostApplication(services.workspace()->currentApplication()); }},
      {"typoReengageIme false",
       [&] { ASSERT_TRUE(services.standardDefaults()->set(LiveTypoReplacer::reengageDefaultsKey, false)); }},
      {"a source that is no Korean input method", [] {}, typo_test::russianSourceID},
      {"a switch that is never seen", [&] { controlOf(*services.inputSources()).setNeverConfirmed(twoSetID, true); }},
  };
  for (const Case& c : cases) {
    workspace().setFrontmostApplication(editor);
    const auto before = activations().size();
    ASSERT_TRUE(replacer->apply(text(3, "가 ", c.switchTo)));
    run(0.05);
    c.meanwhile();
    run(1.5);
    EXPECT_EQ(activations().size(), before) << c.name;
    // Only the never-confirmed switch leaves the source at ABC.
    EXPECT_EQ(currentSource(), c.name == std::string("a switch that is never seen") ? abcID : *c.switchTo) << c.name;
    selectSource(abcID);
  }
}

TEST_F(Replacer, ReengagingCanBeTurnedOffOnlyByABoolean) {
  EXPECT_TRUE(replacer->reengageEnabled());
  ASSERT_TRUE(services.standardDefaults()->set(LiveTypoReplacer::reengageDefaultsKey, platform::PlistValue("no")));
  // A default that is not a boolean is ignored and keeps reengaging on.
  EXPECT_TRUE(replacer->reengageEnabled());
  ASSERT_TRUE(services.standardDefaults()->set(LiveTypoReplacer::reengageDefaultsKey, platform::PlistValue(0)));
  EXPECT_TRUE(replacer->reengageEnabled());
  ASSERT_TRUE(services.standardDefaults()->set(LiveTypoReplacer::reengageDefaultsKey, platform::PlistValue(false)));
  EXPECT_FALSE(replacer->reengageEnabled());
}

}  // namespace
}  // namespace pommelbox
