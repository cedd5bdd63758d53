/*
 * Tests an input-source registry run on a manual clock and its own run loop. The fixture installs
 * two keyboards, makes "abc" current, then records the name of each notification the registry
 * announces. Tests drive changes through the control interface or the public calls and advance the
 * loop to absolute times. They then check the current source, return statuses, list results and
 * exactly which notifications arrived.
 */
#include "Platform/InputSources/InputSourceRegistry.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"

namespace platform {
namespace {

class Registry : public ::testing::Test {
 protected:
  // Both sources exist and "abc" is current before the observer is added, and the list is cleared
  // afterwards, so each test starts with no recorded notifications.
  Registry() {
    abc = controlOf(registry).installKeyboard("abc", "ABC");
    ko = controlOf(registry).installKeyboard("ko", "Korean", InputSourceRegistry::typeKeyboardInputMode, {"ko"});
    controlOf(registry).userSelect("abc");
    token = registry.notificationCenter().addObserver("", nullptr,
                                                      [this](const Notification& n) { names.push_back(n.name); });
    names.clear();
  }
  // The clock starts at 10.0 seconds, so run-loop deadlines in the tests are absolute: a 0.030
  // latency set at the start lands at 10.030.
  ManualClock clock{10.0};
  RunLoop loop{clock};
  InputSourceRegistry registry{loop};
  InputSourceHandle abc, ko;
  std::vector<std::string> names;
  Subscription token;
};

TEST_F(Registry, ASelectionLandsAfterItsLatencyAndIsAnnounced) {
  controlOf(registry).setSwitchLatency("ko", 0.030);
  EXPECT_EQ(registry.select(ko), 0);
  EXPECT_EQ(controlOf(registry).currentID(), "abc");
  // 10.029 is just before the 10.030 deadline and 10.031 just after, so the switch must happen
  // within that window and be announced exactly once.
  loop.runUntil(10.029);
  EXPECT_EQ(controlOf(registry).currentID(), "abc");
  loop.runUntil(10.031);
  EXPECT_EQ(controlOf(registry).currentID(), "ko");
  EXPECT_EQ(names, (std::vector<std::string>{InputSourceRegistry::selectedSourceChangedNotification}));
}

TEST_F(Registry, RefusedAndUnconfirmedSelections) {
  // A refusal makes select return the given status. Passing nullopt clears it, so the second
  // select is accepted, and both attempts count as requests.
  controlOf(registry).refuseSelect("ko", -25);
  EXPECT_EQ(registry.select(ko), -25);
  controlOf(registry).refuseSelect("ko", std::nullopt);
  controlOf(registry).setNeverConfirmed("ko", true);
  EXPECT_EQ(registry.select(ko), 0);
  // A never-confirmed source is accepted but never becomes current, even after ten seconds of loop
  // time, and nothing is announced.
  loop.runUntil(20.0);
  EXPECT_EQ(controlOf(registry).currentID(), "abc");
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(controlOf(registry).selectRequests(), 2);
}

TEST_F(Registry, NotSelectCapableSourcesAreRefused) {
  // The final false makes the source not select-capable, so select rejects it with a parameter
  // error.
  auto palette = controlOf(registry).installKeyboard("palette", "Palette", "TISTypeCharacterPalette", {}, false);
  EXPECT_EQ(registry.select(palette), InputSourceRegistry::statusParameterError);
}

TEST_F(Registry, ListsFilterByEnabledCategoryAndID) {
  controlOf(registry).install(
      {{InputSourceRegistry::propertyID, "ink"}, {InputSourceRegistry::propertyCategory, "ink"}}, true);
  controlOf(registry).setEnabled("ko", false);
  // Installing an enabled source and disabling "ko" are two changes, each announced once.
  EXPECT_EQ(names, (std::vector<std::string>{InputSourceRegistry::enabledSourcesChangedNotification,
                                             InputSourceRegistry::enabledSourcesChangedNotification}));
  const InputSourceRegistry::Filter keyboards{std::string(InputSourceRegistry::categoryKeyboard), std::nullopt};
  // The second argument decides whether disabled sources are included. "ink" is dropped by its
  // category, and "ko" only appears when disabled sources count.
  EXPECT_EQ(registry.list(keyboards, false), (std::vector{abc}));
  EXPECT_EQ(registry.list(keyboards, true), (std::vector{abc, ko}));
  EXPECT_EQ(registry.list({std::nullopt, "ko"}, true), (std::vector{ko}));
  controlOf(registry).setListUnavailable(true);
  // An unavailable list comes back as an empty optional, not an empty vector.
  EXPECT_FALSE(registry.list(keyboards, false));
}

TEST_F(Registry, RegisteringABundleInstallsItsSourcesDisabledOnce) {
  // A path with no provided bundle is a parameter error.
  EXPECT_EQ(registry.registerBundle("/nowhere"), InputSourceRegistry::statusParameterError);
  controlOf(registry).provideBundle("/IME.app",
                                    {{{InputSourceRegistry::propertyID, "ime"},
                                      {InputSourceRegistry::propertySelectCapable, true},
                                      {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}}});
  EXPECT_EQ(registry.registerBundle("/IME.app"), 0);
  // A second registration of the same bundle succeeds but installs nothing new, and the source
  // stays disabled until enable is called.
  EXPECT_EQ(registry.registerBundle("/IME.app"), 0);
  const auto installed = registry.list({std::nullopt, "ime"}, true);
  ASSERT_EQ(installed->size(), 1u);
  EXPECT_TRUE(registry.list({std::nullopt, "ime"}, false)->empty());
  EXPECT_EQ(registry.enable(installed->front()), 0);
  EXPECT_EQ(registry.list({std::nullopt, "ime"}, false)->size(), 1u);
}

TEST_F(Registry, TheUserSwitchesAtOnceAndOverridesAPendingSelection) {
  // A 0.5 s latency would land the pending "ko" selection at 10.5. The user's switch back to "abc"
  // at 10.0 cancels it, so "abc" is still current at 11.0.
  controlOf(registry).setSwitchLatency(0.5);
  EXPECT_EQ(registry.select(ko), 0);
  controlOf(registry).userSelect("abc");
  loop.runUntil(11.0);
  EXPECT_EQ(controlOf(registry).currentID(), "abc");
  controlOf(registry).userSelect("ko");
  EXPECT_EQ(controlOf(registry).currentID(), "ko");
  // Only the user's immediate switch to "ko" is announced; the cancelled selection produced no
  // notification.
  EXPECT_EQ(names.size(), 1u);
}

}  // namespace
}  // namespace platform
