/*
 * Tests the IME executable's command-line entry point against a simulated input-source registry.
 * PommelIMECommandLine::run returns nullopt when the arguments are not one of its exact flags, and
 * otherwise an exit status of 0 or 1. The fixture installs and selects an ABC keyboard and
 * provides, but does not register, a bundle containing the IME source. Its run helper measures how
 * far the manual clock moved, so the test can check that enabling waits half a second and
 * selecting waits 0.3 seconds.
 */
#include "PommelboxCore/IMEBridge/PommelIMECommandLine.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"

namespace pommelbox {
namespace {

using platform::InputSourceRegistry;

constexpr const char* kIME = "net.pommelfield.pommelbox.inputmethod.Korean";
constexpr const char* kBundle = "/Input Methods/PommelboxIME.app";

class PommelIMECommandLineTest : public ::testing::Test {
 protected:
  // The bundle is only provided, not registered, so the IME source is unknown until --enable is
  // given this bundle path or registerBundle is called.
  PommelIMECommandLineTest() {
    controlOf(*registry).installKeyboard("com.apple.keylayout.ABC", "ABC");
    controlOf(*registry).userSelect("com.apple.keylayout.ABC");
    controlOf(*registry).provideBundle(
        kBundle, {{{InputSourceRegistry::propertyID, kIME},
                   {InputSourceRegistry::propertySelectCapable, true},
                   {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}}});
  }
  // Prepends the executable path as argument zero, so the flag lands at index one, and records the
  // clock time the command spent waiting.
  std::optional<std::int32_t> run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/Input Methods/PommelboxIME.app/Contents/MacOS/PommelboxIME");
    const double before = loop.now();
    const auto status = PommelIMECommandLine::run(arguments, {catalog, &loop});
    waited = loop.now() - before;
    return status;
  }

  // Starting the clock at 100 rather than 0 shows that `waited` is a difference, not an absolute
  // time.
  platform::ManualClock clock{100};
  platform::RunLoop loop{clock};
  std::shared_ptr<InputSourceRegistry> registry = std::make_shared<InputSourceRegistry>(loop);
  std::shared_ptr<InputSourceCatalog> catalog = std::make_shared<InputSourceCatalog>(registry);
  double waited = 0;
};

TEST_F(PommelIMECommandLineTest, OnlyTheExactFlagAtIndexOneIsACommand) {
  // With no arguments at all, not even argument zero, there is no command.
  EXPECT_EQ(PommelIMECommandLine::run({}, {catalog, &loop}), std::nullopt);
  // Wrong case, wrong dash count, an attached value, an unknown flag and a flag at index two are
  // all not commands.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"--IS-ENABLED"},
                                                    {"-is-enabled"},
                                                    {"is-enabled"},
                                                    {"--Select"},
                                                    {"---enable"},
                                                    {"--enable=x"},
                                                    {"--open"},
                                                    {"x", "--select"}}) {
    EXPECT_EQ(run(arguments), std::nullopt) << (arguments.empty() ? "(none)" : arguments[0]);
    EXPECT_EQ(waited, 0);
  }
  // None of the rejected arguments reached the registry's select.
  EXPECT_EQ(controlOf(*registry).selectRequests(), 0);
}

TEST_F(PommelIMECommandLineTest, EnablingRegistersWhenGivenABundleAndWaitsHalfASecond) {
  // Before registration every command fails, though --enable still waits 0.5 and --select 0.3
  // before reporting failure.
  EXPECT_EQ(run({"--is-enabled"}), 1);
  EXPECT_EQ(run({"--enable"}), 1);  // not installed: nothing registered it
  EXPECT_NEAR(waited, 0.5, 1e-9);
  EXPECT_EQ(run({"--select"}), 1);
  EXPECT_NEAR(waited, 0.3, 1e-9);

  EXPECT_EQ(run({"--enable", "/elsewhere/Nothing.app"}), 1);
  // Only the provided bundle path registers the source; arguments after it are ignored.
  EXPECT_EQ(run({"--enable", kBundle, "ignored"}), 0);
  EXPECT_NEAR(waited, 0.5, 1e-9);
  // --is-enabled only queries, so no time passes.
  EXPECT_EQ(run({"--is-enabled", "ignored", "too"}), 0);
  EXPECT_EQ(waited, 0);
  // Once registered, enabling needs no bundle.
  controlOf(*registry).setEnabled(kIME, false);
  EXPECT_EQ(run({"--enable"}), 0);
}

// Registering directly makes the source installed but not yet enabled; --select still selects it
// and makes it current.
TEST_F(PommelIMECommandLineTest, SelectingSelectsTheInstalledSourceEvenWhenDisabled) {
  ASSERT_EQ(registry->registerBundle(kBundle), 0);
  EXPECT_EQ(run({"--select"}), 0);
  EXPECT_NEAR(waited, 0.3, 1e-9);
  EXPECT_EQ(controlOf(*registry).currentID(), kIME);
  // A refused selection (status -25) turns into exit status 1.
  controlOf(*registry).refuseSelect(kIME, -25);
  EXPECT_EQ(run({"--select"}), 1);
}

}  // namespace
}  // namespace pommelbox
