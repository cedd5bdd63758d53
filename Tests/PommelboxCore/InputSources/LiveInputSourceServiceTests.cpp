#include "InputSourcesFixture.h"

namespace pommelbox::testing {
namespace {

TEST_F(Sources, WorkaroundModesFromTheDefaults) {
  struct Case {
    std::optional<PlistValue> value;
    int selects;     // select requests for one switch from abc to ko
    double elapsed;  // the re-select mode's pause after the switch
  };
  const Case cases[] = {
      {PlistValue(0), 1, 0},                                    // plain
      {PlistValue(2), 2, 0},                                    // via ru, then ko
      {std::nullopt, 2, 0.06},                                  // default: re-select
      {PlistValue(1), 2, 0.06},    {PlistValue("0"), 2, 0.06},  // a text does not count
      {PlistValue(true), 2, 0.06},                              // nor does a boolean
  };
  for (const auto& c : cases) {
    controlOf(*registry).userSelect("abc");
    if (c.value) {
      ASSERT_TRUE(defaults->set(LiveInputSourceService::switchWorkaroundKey, *c.value));
    } else {
      ASSERT_TRUE(defaults->remove(LiveInputSourceService::switchWorkaroundKey));
    }
    const int before = controlOf(*registry).selectRequests();
    const double started = clock.now();
    const auto outcome = service.switchTo("ko");
    EXPECT_NEAR(clock.now() - started, c.elapsed, 1e-9);
    EXPECT_TRUE(outcome.verified);
    EXPECT_EQ(controlOf(*registry).selectRequests() - before, c.selects);
    // Sources switch at once here, and the re-select pause is not counted.
    EXPECT_EQ(outcome.latencyMs, 0);
    EXPECT_EQ(catalog->currentID(), "ko");
  }
}

TEST_F(Sources, IntermediateSkipsTheTargetTheCurrentAndTheUnselectable) {
  ASSERT_TRUE(defaults->set(LiveInputSourceService::switchWorkaroundKey, 2));
  // abc is current and listed first: the hop goes through ru, whose slow
  // arrival is part of the latency.
  controlOf(*registry).setSwitchLatency("ru", 0.020);
  const auto outcome = service.switchTo("ko");
  EXPECT_TRUE(outcome.verified);
  EXPECT_NEAR(outcome.latencyMs, 20.0, 1e-6);

  // Only the current source, the target and one that cannot be selected: no
  // intermediate, a plain switch.
  controlOf(*registry).userSelect("abc");
  controlOf(*registry).setEnabled("ru", false);
  controlOf(*registry).installKeyboard("palette", "Palette", "TISTypeCharacterPalette", {}, false);
  const int before = controlOf(*registry).selectRequests();
  EXPECT_TRUE(service.switchTo("ko").verified);
  EXPECT_EQ(controlOf(*registry).selectRequests() - before, 1);
}

}  // namespace
}  // namespace pommelbox::testing
