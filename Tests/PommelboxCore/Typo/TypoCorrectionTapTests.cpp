#include "PommelboxCore/Typo/TypoCorrectionTap.h"

#include <gtest/gtest.h>

#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/Typo/TypoDesktop.h"
#include "PommelboxCore/Typo/TypoFixture.h"
#include "PommelboxCore/Typo/TypoReplacing.h"

namespace pommelbox {
namespace {

struct NoReplacer final : TypoReplacing {
  using TypoReplacing::apply;
  bool apply(const TypoSession::Replacement&, ReplayFinished) override { return false; }
};

class CorrectionTap : public typo_test::TypoDesktop {
 protected:
  CorrectionTap() {
    TypoCorrectionContext context;
    context.languages = typo_test::latinLanguages();
    corrector->setContext(context);
    tap.onStopped = [this] { ++stopped; };
  }
  platform::EventSystem::Control& events() { return controlOf(*services.eventSystem()); }
  std::string buffer() { return corrector->latinSession() ? corrector->latinSession()->buffer() : "<none>"; }

  std::shared_ptr<TypoCorrector> corrector = TypoCorrector::create({
      .english = [] { return typo_test::smallEnglishModel(); },
      .replacer = std::make_shared<NoReplacer>(),
      .currentInputSourceID = [] { return std::optional<std::string_view>(typo_test::abcID); },
      .schedule = [](std::function<void()>) {},
      .clock = clock.function(),
  });
  TypoCorrectionTap tap{corrector, services.eventSystem(), services.accessibility()};
  int stopped = 0;
};

TEST_F(CorrectionTap, StartsOnlyWithBothPermissionsAndLeavesNothingBehind) {
  auto& accessibility = controlOf(*services.accessibility());
  struct Case {
    const char* name;
    std::function<void(bool)> deny;
  };
  const Case cases[] = {
      {"no Accessibility", [&](bool on) { on ? accessibility.revoke() : accessibility.grant(); }},
      {"no Input Monitoring", [&](bool on) { events().setListenEventAccess(!on); }},
      {"tap refused", [&](bool on) { events().setTapCreationRefused(on); }},
      {"no run-loop source", [&](bool on) { events().setRunLoopSourceRefused(on); }},
  };
  for (const Case& c : cases) {
    c.deny(true);
    EXPECT_FALSE(tap.start()) << c.name;
    EXPECT_FALSE(tap.isRunning()) << c.name;
    EXPECT_TRUE(events().taps().empty()) << c.name;
    c.deny(false);
  }
  EXPECT_EQ(accessibility.promptsShown(), 0);
  EXPECT_EQ(events().listenAccessRequests(), 0);
  ASSERT_TRUE(tap.start());
  ASSERT_TRUE(tap.start());
  ASSERT_EQ(events().taps().size(), 1u);
  EXPECT_EQ(events().taps()[0]->options(), platform::TapOptions::listenOnly);
  EXPECT_EQ(events().taps()[0]->mask(), TypoCorrectionTap::eventMask);
}

TEST_F(CorrectionTap, FeedsKeysAndResetsOnClicks) {
  ASSERT_TRUE(tap.start());
  events().keyDown(2, 0, u"d");
  events().keyDown(40, 0, u"k");
  run();
  EXPECT_EQ(buffer(), "dk");

  // The program's own keys are not the user's.
  auto own = platform::Event::keyboard(1, true);
  own.setUnicodeString(u"s");
  own.setIntegerField(platform::EventField::eventSourceUserData, SyntheticEvents::marker());
  services.eventSystem()->post(platform::TapLocation::annotatedSession, own);
  run();
  EXPECT_EQ(buffer(), "dk");

  for (const std::int64_t button : {0, 1, 2}) {
    events().keyDown(1, 0, u"s");
    events().mouseDown(button);
    run();
    EXPECT_EQ(buffer(), "") << button;
  }

  // Text that is no single printable character ends the word; past four
  // units nothing is read.
  const std::u16string texts[] = {u"ss", u"\xD800", u"abcdefgh", std::u16string(1000, u'x')};
  for (const auto& text : texts) {
    events().keyDown(2, 0, u"d");
    events().keyDown(1, 0, text);
    run();
    EXPECT_EQ(buffer(), "");
  }
}

TEST_F(CorrectionTap, ADisabledTapIsEnabledOnceElseItStopsAndSaysSo) {
  ASSERT_TRUE(tap.start());
  events().keyDown(2, 0, u"d");
  run();
  events().disableTap(*events().taps().front());
  run();
  EXPECT_TRUE(tap.isRunning());
  EXPECT_EQ(buffer(), "");
  EXPECT_EQ(stopped, 0);

  events().disableTap(*events().taps().front(), platform::EventType::tapDisabledByUserInput, false);
  run();
  EXPECT_FALSE(tap.isRunning());
  EXPECT_TRUE(events().taps().empty());
  EXPECT_EQ(stopped, 1);
}

TEST_F(CorrectionTap, StoppingResetsTheCorrectorEvenWhenNotRunning) {
  const auto counter = corrector->inputCounter();
  tap.stop();
  EXPECT_EQ(corrector->inputCounter(), counter + 1);
  ASSERT_TRUE(tap.start());
  events().keyDown(2, 0, u"d");
  run();
  tap.stop();
  EXPECT_EQ(buffer(), "");
  EXPECT_TRUE(events().taps().empty());

  NoTypoCorrectionTap none;
  none.onStopped = [] {};
  EXPECT_FALSE(none.start());
  EXPECT_FALSE(none.isRunning());
}

}  // namespace
}  // namespace pommelbox
