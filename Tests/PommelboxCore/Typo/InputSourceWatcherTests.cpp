/*
 * Tests how InputSourceWatcher caches the current input-source id. It reads once on creation and
 * afterwards rereads only when the cached id is strictly older than its maximum age, here 1.0 s.
 * When given a notification center and queue, it rereads at once on a source change, until the
 * watcher is destroyed.
 */
#include "PommelboxCore/Typo/InputSourceWatcher.h"

#include <gtest/gtest.h>

#include "PommelboxCore/Typo/TypoDesktop.h"

namespace pommelbox {
namespace {

class Watcher : public typo_test::TypoDesktop {
 protected:
  std::shared_ptr<InputSourceWatcher> make(bool observe) {
    return InputSourceWatcher::create(
        [this] {
          // Counts every call of the reading function, so the tests can tell cache hits from
          // rereads.
          ++reads;
          return catalog->currentID();
        },
        clock.function(), 1.0,
        observe ? std::optional<InputSourceWatcher::Changes>(
                      {services.inputSources()->notificationCenter(), services.mainQueue()})
                : std::nullopt);
  }
  int reads = 0;
};

TEST_F(Watcher, RereadsOnlyWhenOlderThanItsMaximumAge) {
  auto watcher = make(false);
  EXPECT_EQ(reads, 1);
  selectSource(typo_test::twoSetID);
  struct Step {
    double after;
    int reads;
    const char* current;
  };
  // The advances add up: after 0.5 s and 1.0 s the cache is kept, and at 1.2 s it is reread.
  const Step steps[] = {
      {0.5, 1, typo_test::abcID},     // the cached id, stale as it is
      {0.5, 1, typo_test::abcID},     // exactly 1.0 s old
      {0.2, 2, typo_test::twoSetID},  // 1.2 s after the last read
      {0.5, 2, typo_test::twoSetID},
  };
  for (const Step& s : steps) {
    clock.advance(s.after);
    EXPECT_EQ(watcher->current(), s.current);
    EXPECT_EQ(reads, s.reads);
  }
}

TEST_F(Watcher, ASourceChangeRefreshesAtOnceUntilTheWatcherGoes) {
  auto watcher = make(true);
  selectSource(typo_test::russianSourceID);
  run();
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(watcher->current(), typo_test::russianSourceID);
  EXPECT_EQ(reads, 2);

  // Once the watcher is gone, source changes trigger no further reads.
  watcher.reset();
  selectSource(typo_test::abcID);
  run();
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace pommelbox
