// The catalogue, the verified switcher and the live service over the
// simulated input sources.

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "PommelboxCore/InputSourceCatalog.h"
#include "PommelboxCore/InputSourceSwitcher.h"
#include "PommelboxCore/LiveInputSourceService.h"

namespace pommelbox {
namespace {

using platform::InputSourceRegistry;
using platform::PlistValue;

// Three keyboard sources with abc current; the catalogue, switcher and service are layered on the
// registry in that order.
class Sources : public ::testing::Test {
 protected:
  Sources() {
    registry->control().installKeyboard("abc", "ABC");
    // An input-mode source with Korean as its language.
    registry->control().installKeyboard("ko", "Korean", InputSourceRegistry::typeKeyboardInputMode, {"ko"});
    registry->control().installKeyboard("ru", "Russian", InputSourceRegistry::typeKeyboardLayout, {"ru"});
    registry->control().userSelect("abc");
  }
  // Starts at 10.0; it only moves as the run loop's waits advance it, so timings below are exact.
  platform::ManualClock clock{10.0};
  platform::RunLoop loop{clock};
  std::shared_ptr<InputSourceRegistry> registry = std::make_shared<InputSourceRegistry>(loop);
  std::shared_ptr<InputSourceCatalog> catalog = std::make_shared<InputSourceCatalog>(registry);
  std::shared_ptr<InputSourceSwitcher> switcher = std::make_shared<InputSourceSwitcher>(catalog, loop);
  // The service reads its switch workaround mode from this domain; the tests set and remove the
  // key.
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("sources");
  LiveInputSourceService service{switcher, defaults};
};

TEST_F(Sources, ListingKeepsTheSystemOrderAndFallsBackForMissingProperties) {
  // Only the id is well formed: the name is a number, the language list mixes a text and a number,
  // and select-capable is a text.
  registry->control().install({{InputSourceRegistry::propertyID, "bare"},
                               {InputSourceRegistry::propertyLocalizedName, 7},
                               {InputSourceRegistry::propertyLanguages, PlistValue::Array{"en", 3}},
                               {InputSourceRegistry::propertySelectCapable, "yes"},
                               {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}},
                              true);
  // Lacks an id, so it is not listed.
  registry->control().install({{InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}},
                              true);  // no id: skipped
  // Listed, but cannot be selected.
  registry->control().installKeyboard("palette", "Palette", "TISTypeCharacterPalette", {}, false);
  const auto sources = catalog->enabledKeyboardSources();
  // The fixture's three plus bare and palette, in install order.
  ASSERT_EQ(sources.size(), 5u);
  EXPECT_EQ(sources[0], (InputSourceInfo{"abc", "ABC", InputSourceRegistry::typeKeyboardLayout, {"en"}, true}));
  // The name falls back to the id, the type to empty, a mixed language list to empty and a
  // non-boolean select-capable to false.
  EXPECT_EQ(sources[3], (InputSourceInfo{"bare", "bare", "", {}, false}));
  EXPECT_EQ(sources[4].id, "palette");
  // Only selectable sources are available, so bare and palette are left out.
  EXPECT_EQ(service.availableSourceIDs(), (std::unordered_set<std::string>{"abc", "ko", "ru"}));
  // When the system list cannot be read, nothing is listed and nothing can be selected.
  registry->control().setListUnavailable(true);
  EXPECT_TRUE(catalog->enabledKeyboardSources().empty());
  EXPECT_EQ(catalog->select("ko"), SelectResult::notFound());
}

TEST_F(Sources, SelectEnableAndInstalledSources) {
  EXPECT_EQ(catalog->select("nope"), SelectResult::notFound());
  // The refusal's status is carried in the result.
  registry->control().refuseSelect("ru", -50);
  EXPECT_EQ(catalog->select("ru"), SelectResult::failed(-50));
  EXPECT_EQ(catalog->select("ko"), SelectResult::selected());
  EXPECT_EQ(catalog->currentID(), "ko");

  registry->control().provideBundle("/IME.app", {{{InputSourceRegistry::propertyID, "ime"},
                                                  {InputSourceRegistry::propertySelectCapable, true},
                                                  {InputSourceRegistry::propertyCategory,
                                                   InputSourceRegistry::categoryKeyboard}}});
  // Registration reports status 0.
  EXPECT_EQ(catalog->registerBundle("/IME.app"), 0);
  // Registered but not enabled: select looks only at enabled sources, while selectInstalled still
  // reaches it.
  EXPECT_FALSE(catalog->isEnabled("ime"));
  EXPECT_EQ(catalog->select("ime"), SelectResult::notFound());
  EXPECT_TRUE(catalog->selectInstalled("ime"));
  EXPECT_EQ(catalog->currentID(), "ime");
  // Enabling makes it an enabled source.
  EXPECT_TRUE(catalog->enable("ime"));
  EXPECT_TRUE(catalog->isEnabled("ime"));
  EXPECT_FALSE(catalog->enable("nope"));
  EXPECT_FALSE(catalog->selectInstalled("nope"));
  registry->control().clearCurrent();
  // With no current source, currentID is empty.
  EXPECT_FALSE(catalog->currentID());
}

TEST_F(Sources, SwitchIsVerifiedByPollingTheRunLoop) {
  // ko becomes current 12 ms after it is selected.
  registry->control().setSwitchLatency("ko", 0.012);
  int serviced = 0;
  // A repeating 1 ms timer in the common modes; serviced > 0 shows the loop runs other timers
  // while the switcher waits.
  auto timer = loop.addTimer(0.001, true, [&] { ++serviced; }, platform::RunLoop::commonModes);
  const auto outcome = switcher->switchTo("ko", std::nullopt, 0.5);
  timer->invalidate();
  EXPECT_EQ(outcome.result, SelectResult::selected());
  EXPECT_TRUE(outcome.verified);
  // Polls every 5 ms: the source became current at 12 ms, seen at 15 ms.
  EXPECT_NEAR(outcome.latencyMs, 15.0, 1e-6);
  EXPECT_GT(serviced, 0);

  // Already current: verified at once with zero latency.
  const auto same = switcher->switchTo("ko", std::nullopt, 0.5);
  EXPECT_TRUE(same.verified);
  EXPECT_EQ(same.latencyMs, 0);
}

TEST_F(Sources, UnconfirmedAndRefusedSwitches) {
  // The selection is accepted, but ko never shows as current.
  registry->control().setNeverConfirmed("ko", true);
  const auto unconfirmed = switcher->switchTo("ko", std::nullopt, 0.5);
  EXPECT_EQ(unconfirmed.result, SelectResult::selected());
  EXPECT_FALSE(unconfirmed.verified);
  // The full 0.5 s timeout is waited out, overshooting by at most one 5 ms poll.
  EXPECT_GE(unconfirmed.latencyMs, 500.0);
  EXPECT_LE(unconfirmed.latencyMs, 505.0 + 1e-6);

  const double before = clock.now();
  // An unknown target fails at once, without advancing the clock.
  const auto missing = switcher->switchTo("nope", std::nullopt, 0.5);
  EXPECT_EQ(missing, (SwitchOutcome{"nope", SelectResult::notFound(), false, 0}));
  EXPECT_EQ(clock.now(), before);
}

TEST_F(Sources, SwitchThroughAnIntermediateThatCannotBeSelectedStillSwitches) {
  registry->control().refuseSelect("ru", -1);
  // ru refuses, yet the switch still ends on ko.
  const auto outcome = switcher->switchTo("ko", std::string("ru"), 0.5);
  EXPECT_TRUE(outcome.verified);
  EXPECT_EQ(catalog->currentID(), "ko");
}

TEST_F(Sources, WorkaroundModesFromTheDefaults) {
  struct Case {
    std::optional<PlistValue> value;
    int selects;  // select requests for one switch from abc to ko
  };
  // Mode 0 selects once; mode 2 selects through ru and then ko; a missing key, 1 and the text "0"
  // all re-select.
  const Case cases[] = {
      {PlistValue(0), 1},         // plain
      {PlistValue(2), 2},         // via ru, then ko
      {std::nullopt, 2},          // default: re-select
      {PlistValue(1), 2},
      {PlistValue("0"), 2},       // a text does not count
  };
  for (const auto& c : cases) {
    // Each case starts from abc.
    registry->control().userSelect("abc");
    if (c.value) {
      defaults->set(LiveInputSourceService::switchWorkaroundKey, *c.value);
    } else {
      defaults->remove(LiveInputSourceService::switchWorkaroundKey);
    }
    const int before = registry->control().selectRequests();
    const auto outcome = service.switchTo("ko");
    EXPECT_TRUE(outcome.verified);
    // Counts only the select requests this one switch made.
    EXPECT_EQ(registry->control().selectRequests() - before, c.selects);
    // Sources switch at once here, and the re-select pause is not counted.
    EXPECT_EQ(outcome.latencyMs, 0);
    EXPECT_EQ(catalog->currentID(), "ko");
  }
}

TEST_F(Sources, IntermediateSkipsTheTargetTheCurrentAndTheUnselectable) {
  // Mode 2 asks for a hop through another source.
  defaults->set(LiveInputSourceService::switchWorkaroundKey, 2);
  // Only the current source and the target: no intermediate, a plain switch.
  registry->control().setEnabled("ru", false);
  const int before = registry->control().selectRequests();
  service.switchTo("ko");
  EXPECT_EQ(registry->control().selectRequests() - before, 1);
}

}  // namespace
}  // namespace pommelbox
