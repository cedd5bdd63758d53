#include "InputSourcesFixture.h"

namespace pommelbox::testing {
namespace {

TEST_F(Sources, WorkaroundModesFromTheDefaults) {
  struct Case {
    std::optional<PlistValue> value;
    int selects;  // select requests for one switch from abc to ko
  };
  const Case cases[] = {
      {PlistValue(0), 1},         // plain
      {PlistValue(2), 2},         // via ru, then ko
      {std::nullopt, 2},          // default: re-select
      {PlistValue(1), 2},
      {PlistValue("0"), 2},       // a text does not count
  };
  for (const auto& c : cases) {
    registry->control().userSelect("abc");
    if (c.value) {
      defaults->set(LiveInputSourceService::switchWorkaroundKey, *c.value);
    } else {
      defaults->remove(LiveInputSourceService::switchWorkaroundKey);
    }
    const int before = registry->control().selectRequests();
    const auto outcome = service.switchTo("ko");
    EXPECT_TRUE(outcome.verified);
    EXPECT_EQ(registry->control().selectRequests() - before, c.selects);
    // Sources switch at once here, and the re-select pause is not counted.
    EXPECT_EQ(outcome.latencyMs, 0);
    EXPECT_EQ(catalog->currentID(), "ko");
  }
}

TEST_F(Sources, IntermediateSkipsTheTargetTheCurrentAndTheUnselectable) {
  defaults->set(LiveInputSourceService::switchWorkaroundKey, 2);
  // Only the current source and the target: no intermediate, a plain switch.
  registry->control().setEnabled("ru", false);
  const int before = registry->control().selectRequests();
  service.switchTo("ko");
  EXPECT_EQ(registry->control().selectRequests() - before, 1);
}

}  // namespace
}  // namespace pommelbox::testing
