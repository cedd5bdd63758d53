#include "PommelboxCore/Typo/SourceReturnWatcher.h"

#include <gtest/gtest.h>

#include "PommelboxCore/Typo/TypoDesktop.h"

namespace pommelbox {
namespace {

constexpr std::uint16_t space = 49, escape = 53, returnKey = 36, enter = 76, letterA = 0, digit1 = 18;

class ReturnWatcher : public typo_test::TypoDesktop {
 protected:
  ReturnWatcher() { selectSource(typo_test::romajiSourceID); }
  void keys(std::initializer_list<std::uint16_t> codes) {
    for (const auto code : codes) controlOf(*services.eventSystem()).keyDown(code, 0);
    run();
  }
  std::shared_ptr<SourceReturnWatcher> watcher = SourceReturnWatcher::create(
      {.events = services.eventSystem(), .sources = catalog, .mainQueue = &services.mainQueue()});
};

TEST_F(ReturnWatcher, ReturnsOnceTheCompositionIsCommittedOrAbandoned) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> keys;
    bool returns;
  };
  const Case cases[] = {
      {"Return", {letterA, returnKey}, true},
      {"keypad Enter", {enter}, true},
      {"Escape outside a conversion", {letterA, escape}, true},
      {"Escape inside a conversion only ends it", {space, escape}, false},
      {"then a second Escape", {space, escape, escape}, true},
      {"a letter ends the conversion", {space, letterA, escape}, true},
      {"other keys change nothing", {space, digit1, escape}, false},
  };
  for (const Case& c : cases) {
    selectSource(typo_test::romajiSourceID);
    ASSERT_TRUE(watcher->start(typo_test::abcID, 120)) << c.name;
    for (const auto k : c.keys) keys({k});
    EXPECT_EQ(watcher->isWatching(), !c.returns) << c.name;
    run(0.11);
    EXPECT_EQ(currentSource(), typo_test::romajiSourceID) << c.name;
    run(0.02);
    EXPECT_EQ(currentSource(), c.returns ? typo_test::abcID : typo_test::romajiSourceID) << c.name;
    watcher->stop();
  }
}

TEST_F(ReturnWatcher, GivesUpSilently) {
  ASSERT_TRUE(watcher->start(typo_test::abcID, 120));
  run(119.9);
  EXPECT_TRUE(watcher->isWatching());
  run(0.2);
  EXPECT_FALSE(watcher->isWatching());
  keys({returnKey});
  run(1);
  EXPECT_EQ(currentSource(), typo_test::romajiSourceID);

  // Starting again while watching keeps one tap and restarts the time-out.
  ASSERT_TRUE(watcher->start(typo_test::abcID, 10));
  run(8);
  ASSERT_TRUE(watcher->start(typo_test::usID, 10));
  EXPECT_EQ(controlOf(*services.eventSystem()).taps().size(), 1u);
  run(8);
  EXPECT_TRUE(watcher->isWatching());
  keys({returnKey});
  run(0.2);
  EXPECT_EQ(currentSource(), typo_test::usID);

  // The system disabling the tap ends the watch.
  selectSource(typo_test::romajiSourceID);
  ASSERT_TRUE(watcher->start(typo_test::abcID, 120));
  controlOf(*services.eventSystem()).disableTap(*controlOf(*services.eventSystem()).taps().front());
  run();
  EXPECT_FALSE(watcher->isWatching());
  keys({returnKey});
  run(1);
  EXPECT_EQ(currentSource(), typo_test::romajiSourceID);
}

TEST_F(ReturnWatcher, NeedsInputMonitoring) {
  controlOf(*services.eventSystem()).setListenEventAccess(false);
  EXPECT_FALSE(watcher->start(typo_test::abcID, 120));
  EXPECT_FALSE(watcher->isWatching());
}

}  // namespace
}  // namespace pommelbox
