// The value types around the Windows keys tap: its context and translator,
// the Hanja key, the Finder cut tracker and the rules of quitting.

#include <gtest/gtest.h>

#include "PommelboxCore/WindowsKeys/FinderCutTracker.h"
#include "PommelboxCore/WindowsKeys/FocusProbes.h"
#include "PommelboxCore/WindowsKeys/HanjaKeyTracker.h"
#include "PommelboxCore/WindowsKeys/WindowCloseRules.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysContext.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTranslator.h"

namespace pommelbox {
namespace {

using MK = ModifierKey;
using Mode = FinderCutTracker::PasteMode;

// isExcluded compares whole bundle IDs and ignores case, so a longer ID or empty text never
// matches. isFinderFrontmost works the same way and is false while no front app is known.
TEST(WindowsKeysContextTest, ExclusionAndFinderIgnoreCase) {
  WindowsKeysContext context{.excludedBundleIDs = {"com.apple.Terminal", "org.alacritty"}};
  EXPECT_TRUE(context.isExcluded("com.apple.terminal"));
  EXPECT_TRUE(context.isExcluded("COM.APPLE.TERMINAL"));
  EXPECT_TRUE(context.isExcluded("org.Alacritty"));
  EXPECT_FALSE(context.isExcluded("com.apple.Terminal2"));
  EXPECT_FALSE(context.isExcluded(""));
  EXPECT_FALSE(context.isFinderFrontmost());
  context.frontmostBundleID = "COM.apple.Finder";
  EXPECT_TRUE(context.isFinderFrontmost());
  context.frontmostBundleID = "com.apple.finder.extension";
  EXPECT_FALSE(context.isFinderFrontmost());

  // The default exclusion list has seven entries, checked at three positions.
  EXPECT_EQ(WindowsKeysContext::defaultExcludedBundleIDs.size(), 7u);
  EXPECT_EQ(WindowsKeysContext::defaultExcludedBundleIDs[0], "com.apple.Terminal");
  EXPECT_EQ(WindowsKeysContext::defaultExcludedBundleIDs[3], "dev.warp.Warp-Stable");
  EXPECT_EQ(WindowsKeysContext::defaultExcludedBundleIDs[5], "org.alacritty");

  // A fresh context quits an app after its last window closes, and keeps the Finder cut and the
  // Hanja key off.
  const WindowsKeysContext fresh;
  EXPECT_TRUE(fresh.quitOnLastWindow);
  EXPECT_FALSE(fresh.finderCutEnabled);
  EXPECT_FALSE(fresh.hanjaKey);
}

// shouldTranslate is false when the front app is excluded, when any remote kind is set, or when
// the key code is reserved. Exclusion applies only once a front app is known.
TEST(WindowsKeysTranslatorTest, ShouldTranslate) {
  struct Case {
    WindowsKeysContext context;
    std::uint16_t keyCode;
    bool expected;
  };
  const Case cases[] = {
      {{}, 8, true},
      {{.frontmostBundleID = "com.apple.TextEdit"}, 8, true},
      {{.frontmostBundleID = "com.apple.textedit", .excludedBundleIDs = {"com.apple.TextEdit"}}, 8, false},
      {{.frontmostBundleID = "com.vmware.fusion", .remoteKind = RemoteApps::Kind::guestOS}, 8, false},
      {{.remoteKind = RemoteApps::Kind::remoteScreen}, 8, false},
      {{.reservedKeyCodes = {8, 49}}, 8, false},
      {{.reservedKeyCodes = {8, 49}}, 9, true},
      {{.excludedBundleIDs = {"com.apple.TextEdit"}}, 8, true},  // unknown front app
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsKeysTranslator::shouldTranslate(c.keyCode, c.context), c.expected)
        << c.context.frontmostBundleID.value_or("(none)") << " " << c.keyCode;
  }
}

// hold is keyed by the pressed code, so the second hold of 8 replaces the first and the count
// stays 2. release returns the entry and removes it, so a second release of 16 finds nothing.
TEST(WindowsKeysTranslatorTest, HeldAndSwallowedKeys) {
  WindowsKeysTranslator t;
  EXPECT_EQ(t.held(8), nullptr);
  t.hold(8, {{8, 0x100008}, 0x40001});
  t.hold(16, {{6, 0x12000A}, 0x40001});
  t.hold(8, {{8, 0x180028}, 0x40001});
  ASSERT_NE(t.held(8), nullptr);
  EXPECT_EQ(t.held(8)->translation.flags, 0x180028u);
  EXPECT_EQ(t.heldCount(), 2u);
  EXPECT_EQ(t.release(16), (WindowsKeysTranslator::Held{{6, 0x12000A}, 0x40001}));
  EXPECT_FALSE(t.release(16));

  // Swallowed codes behave as a set: after two swallows, one unswallow clears the code, and a
  // second unswallow reports false.
  t.swallow(118);
  t.swallow(118);
  EXPECT_TRUE(t.isSwallowed(118));
  EXPECT_TRUE(t.unswallow(118));
  EXPECT_FALSE(t.unswallow(118));

  // reset clears the held keys, the swallowed codes and swallowedEsc together.
  t.swallow(118);
  t.swallowedEsc = true;
  t.reset();
  EXPECT_EQ(t.heldCount(), 0u);
  EXPECT_FALSE(t.isSwallowed(118));
  EXPECT_FALSE(t.swallowedEsc);
}

// flagsChanged returns true only on the release that completes a tap. The chosen key must be
// pressed with no other modifier and nothing else may happen during the hold. It must be released
// within 0.5 s (10.5 counts, 10.5001 does not), and the side must match exactly.
TEST(HanjaKeyTrackerTest, ALoneQuickTapOfTheChosenKey) {
  // Flags of right Command down, alone and with left Shift.
  constexpr std::uint64_t rCmd = 0x100010, rCmdLShift = 0x120012, lShift = 0x20002;
  struct Step {
    std::uint16_t keyCode;
    std::uint64_t flags;
    double at;
    bool cancelBefore = false;
  };
  struct Case {
    const char* name;
    std::optional<MK> hanjaKey;
    std::vector<Step> steps;
    bool tapped;  // the last step completes a tap
  };
  const Case cases[] = {
      {"tap within 0.5 s", MK::rightCommand, {{54, rCmd, 10}, {54, 0, 10.5}}, true},
      {"released after 0.6 s", MK::rightCommand, {{54, rCmd, 10}, {54, 0, 10.6}}, false},
      {"just over 0.5 s", MK::rightCommand, {{54, rCmd, 10}, {54, 0, 10.5001}}, false},
      {"pressed while left Shift is down",
       MK::rightCommand,
       {{56, lShift, 9}, {54, rCmdLShift, 10}, {54, lShift, 10.1}},
       false},
      {"Shift pressed during the hold",
       MK::rightCommand,
       {{54, rCmd, 10}, {56, rCmdLShift, 10.1}, {56, rCmd, 10.2}, {54, 0, 10.3}},
       false},
      {"a key typed during the hold", MK::rightCommand, {{54, rCmd, 10}, {54, 0, 10.2, true}}, false},
      {"no Hanja key", std::nullopt, {{54, rCmd, 10}, {54, 0, 10.1}}, false},
      {"left Option for a right-Option key", MK::rightOption, {{58, 0x80020, 10}, {58, 0, 10.1}}, false},
      {"right Option", MK::rightOption, {{61, 0x80040, 10}, {61, 0, 10.1}}, true},
      {"right Control", MK::rightControl, {{62, 0x42000, 10}, {62, 0, 10.1}}, true},
      {"release without a press", MK::rightCommand, {{54, 0, 10}}, false},
  };
  for (const Case& c : cases) {
    HanjaKeyTracker tracker;
    bool last = false;
    for (const Step& s : c.steps) {
      if (s.cancelBefore) tracker.cancel();
      last = tracker.flagsChanged(s.keyCode, s.flags, c.hanjaKey, s.at);
    }
    EXPECT_EQ(last, c.tapped) << c.name;
    // Whatever the outcome, the tracker must not be left armed after the last step.
    EXPECT_FALSE(tracker.armed) << c.name;
  }
}

TEST(FinderCutTrackerTest, OneCutServesOnePaste) {
  FinderCutTracker t;
  // cutSent records the pasteboard count from before the cut and returns the token that settle
  // must present.
  const std::int64_t token = t.cutSent(5);
  EXPECT_EQ(t.pendingBefore, 5);
  // settle is accepted only with the current token while a cut is pending, and it arms with the
  // count and time seen after the copy.
  EXPECT_FALSE(t.settle(token + 1, 6, true, 100));  // an older or newer cut's settle
  EXPECT_TRUE(t.settle(token, 6, true, 100));
  EXPECT_FALSE(t.pendingBefore);
  EXPECT_EQ(t.armed, (FinderCutTracker::Armed{6, 100}));
  EXPECT_EQ(t.token, token);                    // a settle never moves the token
  EXPECT_FALSE(t.settle(token, 6, true, 100));  // nothing pending any more
  // The first paste with an unchanged count and files present is a move and disarms the tracker,
  // so the next paste is a copy.
  EXPECT_EQ(t.paste(6, true, 110), Mode::move);
  EXPECT_FALSE(t.isArmed());
  EXPECT_EQ(t.paste(6, true, 111), Mode::copy);
}

TEST(FinderCutTrackerTest, PasteOutcomes) {
  struct Case {
    const char* name;
    std::int64_t countAfter;
    bool filesAtSettle;
    std::int64_t countAtPaste;
    bool filesAtPaste;
    double pasteAt;
    Mode expected;
  };
  const Case cases[] = {
      {"unchanged, files, 10 s later", 6, true, 6, true, 110, Mode::move},
      {"exactly 300 s later", 6, true, 6, true, 400, Mode::move},
      {"300.001 s later", 6, true, 6, true, 400.001, Mode::copy},
      {"something copied in between", 6, true, 7, true, 110, Mode::copy},
      {"files gone", 6, true, 6, false, 110, Mode::copy},
      {"the copy changed nothing", 5, true, 5, true, 110, Mode::copy},
      {"the copy put no files", 6, false, 6, true, 110, Mode::copy},
  };
  // The count before each cut is 5 and the settle happens at 100. A move needs the settled count
  // to differ from 5, files at both settle and paste, the same count at paste, and at most 300 s
  // since the settle (400 gives move, 400.001 gives copy).
  for (const Case& c : cases) {
    FinderCutTracker t;
    t.settle(t.cutSent(5), c.countAfter, c.filesAtSettle, 100);
    EXPECT_EQ(t.paste(c.countAtPaste, c.filesAtPaste, c.pasteAt), c.expected) << c.name;
    EXPECT_FALSE(t.isArmed()) << c.name;
    EXPECT_FALSE(t.pendingBefore) << c.name;
  }
}

TEST(FinderCutTrackerTest, PasteBeforeSettleAndFrontmostChanges) {
  FinderCutTracker t;
  const std::int64_t token = t.cutSent(5);
  // A paste before the settle is a copy and clears the pending cut, so the late settle has nothing
  // to arm.
  EXPECT_EQ(t.paste(6, true, 100.1), Mode::copy);
  EXPECT_FALSE(t.settle(token, 6, true, 100.3));  // the late settle is ignored
  EXPECT_FALSE(t.isArmed());

  t.settle(t.cutSent(6), 7, true, 200);
  // Finder coming to the front again, in any case, keeps the cut armed. Any other app, or no front
  // app, disarms it, and a change of app also advances the token by one, so an earlier cut's
  // settle no longer matches.
  t.frontmostChanged("com.apple.Finder");
  t.frontmostChanged("COM.APPLE.FINDER");
  EXPECT_TRUE(t.isArmed());
  const std::int64_t before = t.token;
  t.frontmostChanged("com.apple.TextEdit");
  EXPECT_FALSE(t.isArmed());
  EXPECT_EQ(t.token, before + 1);
  t.settle(t.cutSent(7), 8, true, 300);
  t.frontmostChanged(std::nullopt);
  EXPECT_FALSE(t.isArmed());
  t.settle(t.cutSent(8), 9, true, 300);
  // reset keeps the token and empties both optional fields.
  t.reset();
  EXPECT_EQ(t, (FinderCutTracker{t.token, std::nullopt, std::nullopt}));
}

// Both role tables match exact, case-sensitive strings and share no role. An absent role, empty
// text, AXSecureTextField and AXButton match neither table.
TEST(FocusRolesTest, Tables) {
  for (const char* role : {"AXTextField", "AXTextArea", "AXComboBox", "AXSearchField"}) {
    EXPECT_TRUE(TextEditingRoles::isText(role)) << role;
    EXPECT_FALSE(FileViewRoles::isFileView(role)) << role;
  }
  for (const char* role :
       {"AXList", "AXOutline", "AXTable", "AXBrowser", "AXScrollArea", "AXGroup", "AXOpaqueProviderGroup"}) {
    EXPECT_TRUE(FileViewRoles::isFileView(role)) << role;
    EXPECT_FALSE(TextEditingRoles::isText(role)) << role;
  }
  for (std::optional<std::string_view> role :
       {std::optional<std::string_view>{}, {"axtextfield"}, {""}, {"AXSecureTextField"}, {"AXButton"}}) {
    EXPECT_FALSE(TextEditingRoles::isText(role));
    EXPECT_FALSE(FileViewRoles::isFileView(role));
  }
}

// shouldQuit is true only with the option on, zero windows left, a known bundle ID and a regular
// app. The ID must not be Finder's or the one other ID listed, both compared ignoring case; a
// longer ID that starts with that one still quits.
TEST(WindowCloseRulesTest, ShouldQuit) {
  struct Case {
    bool quitIfLast;
    int remaining;
    std::optional<std::string_view> bundleID;
    bool regular;
    bool expected;
  };
  const Case cases[] = {
      {true, 0, "com.apple.TextEdit", true, true},
      {false, 0, "com.apple.TextEdit", true, false},
      {true, 1, "com.apple.TextEdit", true, false},
      {true, 0, std::nullopt, true, false},
      {true, 0, "com.apple.TextEdit", false, false},
      {true, 0, "com.apple.finder", true, false},
      {true, 0, "com.apple.Finder", true, false},
      {true, 0, "NET.POMMELFIELD.POMMELBOX", true, false},
      {true, 0, "net.pommelfield.pommelbox.helper", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowCloseRules::shouldQuit(c.quitIfLast, c.remaining, c.bundleID, c.regular), c.expected)
        << c.bundleID.value_or("(none)") << " " << c.remaining;
  }
}

}  // namespace
}  // namespace pommelbox
