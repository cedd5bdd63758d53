/*
 * Exercises ActiveTap over the fake event session. Its onInput callback sees each key event and
 * swallows those it returns true for, and the modifiers set as stripped are removed from what
 * passes through. Failures to start throw ActiveTap::Failure and are logged, and a repeat of the
 * same failure is logged once.
 */
#include <gtest/gtest.h>

#include "EventSessionFixture.h"
#include "Platform/Foundation/Log.h"
#include "PommelboxCore/Taps/ActiveTap.h"

namespace pommelbox {
namespace {

using ActiveTapTest = testing::EventSession;

TEST_F(ActiveTapTest, ActiveTapSwallowsWhatItsCallbackClaimsAndStripsTheRest) {
  ActiveTap tap(system, accessibility);
  std::vector<ShortcutInput> inputs;
  tap.onInput = [&](const ShortcutInput& input) {
    inputs.push_back(input);
    // Only the key-down of 40 is claimed; the repeat of 41 and the key-up of 40 pass through.
    return input.keyCode == 40 && input.kind == ShortcutInput::Kind::keyDown;
  };
  tap.setStrippedModifiers({ModifierKey::rightCommand});
  tap.start();

  controlOf(*system).keyDown(40, 0x100010);
  controlOf(*system).keyDown(41, 0x100010, u"", true);
  controlOf(*system).keyUp(40, 0x100018);
  run();
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0], (ShortcutInput{ShortcutInput::Kind::keyDown, 40, 0x100010, false, false}));
  EXPECT_TRUE(inputs[1].isRepeat);
  EXPECT_EQ(inputs[2].kind, ShortcutInput::Kind::keyUp);
  const auto& delivered = controlOf(*system).delivered();
  ASSERT_EQ(delivered.size(), 2u);
  // 0x100010 loses right Command's bit 0x10, and with no other Command bit left the 0x100000 flag
  // goes too, leaving 0.
  EXPECT_EQ(delivered[0].flags(), 0u);         // right Command alone: gone
  // 0x100018 loses only 0x10; left Command's 0x8 keeps 0x100000 set.
  EXPECT_EQ(delivered[1].flags(), 0x100008u);  // both Commands: the left one stays
}

TEST_F(ActiveTapTest, ActiveTapLogsARepeatedFailureOnce) {
  std::vector<std::string> lines;
  std::vector<platform::LogLevel> levels;
  // The sink keeps only the tap's own records, and the previous sink is put back before the lines
  // are compared.
  auto previous = platform::setLogSink([&](const platform::LogRecord& r) {
    if (r.subsystem == "net.pommelfield.pommelbox" && r.category == "ActiveTap") {
      lines.push_back(r.message);
      levels.push_back(r.level);
    }
  });
  ActiveTap tap(system, accessibility);
  controlOf(*accessibility).revoke();
  // Three identical accessibility failures throw each time but produce one log line.
  for (int i = 0; i < 3; ++i) {
    try {
      tap.start();
      ADD_FAILURE();
    } catch (const ActiveTap::Failure& f) {
      EXPECT_EQ(f.value, ActiveTap::Failure::Case::accessibilityMissing);
    }
  }
  controlOf(*accessibility).grant();
  controlOf(*system).setListenEventAccess(false);
  EXPECT_THROW(tap.start(), ActiveTap::Failure);
  controlOf(*system).setListenEventAccess(true);
  controlOf(*system).setRunLoopSourceRefused(true);
  EXPECT_THROW(tap.start(), ActiveTap::Failure);
  EXPECT_TRUE(controlOf(*system).taps().empty());  // the port was invalidated
  controlOf(*system).setRunLoopSourceRefused(false);
  // Starting after failures logs at info level and clears lastFailureReason; starting again
  // installs no second tap.
  tap.start();
  tap.start();
  EXPECT_EQ(controlOf(*system).taps().size(), 1u);
  EXPECT_FALSE(tap.lastFailureReason());
  tap.stop();
  controlOf(*accessibility).revoke();
  // After a success, the same accessibility failure counts as new and is logged again.
  EXPECT_THROW(tap.start(), ActiveTap::Failure);
  platform::setLogSink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ActiveTap start failed: accessibility not trusted (AXIsProcessTrusted=false)",
                       "ActiveTap start failed: CGEvent.tapCreate returned nil (inputMonitoring=false)",
                       "ActiveTap start failed: could not create run loop source",
                       "ActiveTap started after a failure",
                       "ActiveTap start failed: accessibility not trusted (AXIsProcessTrusted=false)",
                   }));
  using L = platform::LogLevel;
  EXPECT_EQ(levels, (std::vector{L::error, L::error, L::error, L::info, L::error}));
}

}  // namespace
}  // namespace pommelbox
