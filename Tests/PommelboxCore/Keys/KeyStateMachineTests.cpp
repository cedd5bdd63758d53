/*
 * Tests KeyStateMachine, which watches trigger modifiers for a lone tap. A tap is a press followed
 * by its release within the time limit, with nothing else in between; it yields switchTriggered,
 * or switchSuppressed when the release comes under secure input. The helpers build KeyEvents with
 * the held set as the stream reports it: the pressed key is included on down and the released key
 * is absent on up. Later tests feed raw events through EventNormalizer first, and a seeded random
 * run checks rules that tie the normaliser's held set to the keys the machine watches.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "PommelboxCore/Keys/EventNormalizer.h"
#include "PommelboxCore/Keys/KeyStateMachine.h"

using namespace pommelbox;
using MK = ModifierKey;
using Decision = KeyStateMachine::Decision;

namespace {

// The pressed key is added to the held set, so a press always reports itself as held.
KeyEvent down(MK k, double t, ModifierSet held = {}) {
  held.insert(k);
  return {KeyEventKind::modifierDown(k), held, t};
}
// A release's held set leaves the released key out; callers pass only the keys still down.
KeyEvent up(MK k, double t, ModifierSet held = {}) { return {KeyEventKind::modifierUp(k), held, t}; }
KeyEvent key(double t, ModifierSet held) { return {KeyEventKind::keyDown(), held, t}; }
KeyEvent keyRelease(double t, ModifierSet held) { return {KeyEventKind::keyUp(), held, t}; }
KeyEvent mouse(double t, ModifierSet held) { return {KeyEventKind::mouseDown(), held, t}; }

struct Step {
  KeyEvent event;
  bool secure = false;
};

struct TapCase {
  const char* name;
  std::vector<Step> steps;
  Decision last;  // decision of the last step; all earlier ones pass through
};

// Held set while only right Command is down, used for events that arrive in the middle of a tap.
const ModifierSet rc{MK::rightCommand};

}  // namespace

TEST(KeyStateMachine, TapRules) {
  // In "a second press renews the start", the tap is timed from 10.4, so 0.4 seconds meets the
  // limit even though 0.8 seconds have passed since the first press. In the lost-release case, an
  // event whose held set lacks right Command clears its pending state, so the later release is no
  // tap.
  const std::vector<TapCase> cases{
      {"quick tap",
       {{down(MK::rightCommand, 10.0)}, {up(MK::rightCommand, 10.3)}},
       Decision::switchTriggered(MK::rightCommand)},
      {"exactly the limit",
       {{down(MK::rightCommand, 10.0)}, {up(MK::rightCommand, 10.5)}},
       Decision::switchTriggered(MK::rightCommand)},
      {"too slow", {{down(MK::rightCommand, 10.0)}, {up(MK::rightCommand, 10.5001)}}, Decision::passThrough()},
      {"release stamped before the press",
       {{down(MK::rightCommand, 10.0)}, {up(MK::rightCommand, 9.9)}},
       Decision::passThrough()},
      {"release without a time",
       {{down(MK::rightCommand, 10.0)}, {up(MK::rightCommand, std::numeric_limits<double>::quiet_NaN())}},
       Decision::passThrough()},
      {"secure at release",
       {{down(MK::rightCommand, 10.0)}, {up(MK::rightCommand, 10.3), true}},
       Decision::switchSuppressed(MK::rightCommand)},
      {"interrupted by a key",
       {{down(MK::rightCommand, 10.0)}, {key(10.1, rc)}, {up(MK::rightCommand, 10.2)}},
       Decision::passThrough()},
      {"key-up in between is fine",
       {{down(MK::rightCommand, 10.0)}, {keyRelease(10.1, rc)}, {up(MK::rightCommand, 10.2)}},
       Decision::switchTriggered(MK::rightCommand)},
      {"interrupted by a mouse press",
       {{down(MK::rightCommand, 10.0)}, {mouse(10.1, rc)}, {up(MK::rightCommand, 10.2)}},
       Decision::passThrough()},
      {"another modifier pressed and released",
       {{down(MK::rightCommand, 10.0)},
        {down(MK::leftShift, 10.1, rc)},
        {up(MK::leftShift, 10.15, rc)},
        {up(MK::rightCommand, 10.2)}},
       Decision::passThrough()},
      {"pressed while another modifier is held",
       {{down(MK::leftShift, 9.9)},
        {down(MK::rightCommand, 10.0, {MK::leftShift})},
        {up(MK::rightCommand, 10.1, {MK::leftShift})}},
       Decision::passThrough()},
      {"time runs backwards", {{down(MK::rightCommand, 10.0)}, {up(MK::rightCommand, 9.9)}}, Decision::passThrough()},
      {"a second press renews the start",
       {{down(MK::rightCommand, 10.0)}, {down(MK::rightCommand, 10.4)}, {up(MK::rightCommand, 10.8)}},
       Decision::switchTriggered(MK::rightCommand)},
      {"lost release: an event without the key drops its state",
       {{down(MK::rightCommand, 10.0)}, {keyRelease(10.1, {})}, {up(MK::rightCommand, 10.2)}},
       Decision::passThrough()},
      {"release of a non-trigger", {{down(MK::leftOption, 10.0)}, {up(MK::leftOption, 10.1)}}, Decision::passThrough()},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh machine watching right Command with a 0.5 second limit. The limit is
    // inclusive: 10.0 to 10.5 triggers, while 10.5001 passes through.
    KeyStateMachine machine({MK::rightCommand}, 0.5);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Decision d = machine.handle(c.steps[i].event, c.steps[i].secure);
      if (i + 1 < c.steps.size()) {
        EXPECT_EQ(d, Decision::passThrough()) << "step " << i;
      } else {
        EXPECT_EQ(d, c.last);
      }
    }
    // Whatever the decision, every case must end with nothing pending.
    EXPECT_TRUE(machine.isIdle());
  }
}

TEST(KeyStateMachine, SecureInputAtPressIsReportedByTheCaller) {
  // The engine passes the secure state of the press or the release; the
  // machine only reads the flag at the release.
  KeyStateMachine machine({MK::rightCommand}, 0.5);
  // The secure flag at the press does not stop the press from being watched.
  EXPECT_EQ(machine.handle(down(MK::rightCommand, 1.0), true), Decision::passThrough());
  EXPECT_EQ(machine.handle(up(MK::rightCommand, 1.1), true), Decision::switchSuppressed(MK::rightCommand));
}

TEST(KeyStateMachine, NonTriggerReleaseLeavesOtherStatesAlone) {
  KeyStateMachine machine({MK::rightCommand, MK::leftOption}, 0.5);
  machine.handle(down(MK::rightCommand, 1.0), false);
  // Left Shift is not a trigger, so its release, with right Command still in the held set, leaves
  // the pending tap alone.
  EXPECT_EQ(machine.handle(up(MK::leftShift, 1.1, rc), false), Decision::passThrough());
  // state() reports a watched key as pending together with its press time.
  EXPECT_EQ(machine.state(MK::rightCommand), KeyStateMachine::State::pending(1.0));
}

TEST(KeyStateMachine, EmptyTriggersNeverWatchAnything) {
  // With no triggers, nothing is ever pending, not even right after a press.
  KeyStateMachine machine({}, 0.5);
  for (MK k : allModifierKeys) {
    EXPECT_EQ(machine.handle(down(k, 1.0), false), Decision::passThrough());
    EXPECT_TRUE(machine.isIdle());
    EXPECT_EQ(machine.handle(up(k, 1.1), false), Decision::passThrough());
  }
}

TEST(KeyStateMachine, ResetDropsPendingTap) {
  KeyStateMachine machine({MK::rightCommand}, 0.5);
  machine.handle(down(MK::rightCommand, 1.0), false);
  machine.reset();
  // After reset the release has no watched press to match, so it passes through.
  EXPECT_EQ(machine.handle(up(MK::rightCommand, 1.1), false), Decision::passThrough());
}

// Raw events through the normaliser into the machine, as the engine feeds
// them: keyboards with and without side bits, and a lost key-up healed by
// the next event's flags.
TEST(KeyStateMachine, FedByTheNormaliser) {
  struct RawCase {
    const char* name;
    std::vector<RawEvent> events;
    Decision last;
  };
  // fc builds a flagsChanged event that carries a key code; kd builds a key-down with code 0. In
  // these flags, 0x00100010 is the command family bit plus right Command's side bit, and
  // 0x00100000 is the family bit alone, as some keyboards report it.
  const auto fc = [](std::uint16_t code, std::uint64_t flags, double t) {
    return RawEvent{RawEventType::flagsChanged, code, flags, t, false};
  };
  const auto kd = [](std::uint64_t flags, double t) { return RawEvent{RawEventType::keyDown, 0, flags, t, false}; };
  // In "chord", the key-down's flags still show right Command, so the press counts as interrupted.
  // In the lost-key-up cases, a key-down whose flags lack a modifier drops that modifier from the
  // held set.
  const std::vector<RawCase> cases{
      {"side bits", {fc(54, 0x00100010, 1.0), fc(54, 0, 1.2)}, Decision::switchTriggered(MK::rightCommand)},
      {"family without side",
       {fc(54, 0x00100000, 1.0), fc(54, 0x00000000, 1.2)},
       Decision::switchTriggered(MK::rightCommand)},
      {"lost key-up of another modifier is healed",
       // left Option went down and its release was lost; the key-down's
       // flags no longer show it, so right Command starts a clean tap.
       {fc(58, 0x00080020, 0.5), kd(0, 0.8), fc(54, 0x00100010, 1.0), fc(54, 0, 1.2)},
       Decision::switchTriggered(MK::rightCommand)},
      {"lost key-up of the trigger: the next press starts afresh",
       {fc(54, 0x00100010, 1.0), kd(0, 1.1), fc(54, 0x00100010, 2.0), fc(54, 0, 2.1)},
       Decision::switchTriggered(MK::rightCommand)},
      {"chord", {fc(54, 0x00100010, 1.0), kd(0x00100010, 1.1), fc(54, 0, 1.2)}, Decision::passThrough()},
  };
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventNormalizer normalizer;
    KeyStateMachine machine({MK::rightCommand}, 0.5);
    // d keeps the decision for the last raw event that the normaliser turned into a KeyEvent;
    // events it drops leave d unchanged.
    Decision d = Decision::passThrough();
    for (const RawEvent& raw : c.events) {
      if (auto event = normalizer.normalize(raw)) d = machine.handle(*event, false);
    }
    EXPECT_EQ(d, c.last);
  }
}

// Arbitrary event streams, as lost, reordered or sideless events can make
// them: whatever arrives, the normaliser's key events agree with their kind
// and the machine watches only trigger keys that are held.
TEST(KeyStateMachine, InvariantsHoldForArbitraryStreams) {
  // A fixed seed makes every failing stream replay the same way.
  std::mt19937 rng(1102);
  // The four family bits, the eight side bits from the modifier table and two more bits; each is
  // set with one chance in three.
  const std::uint64_t bits[] = {0x00100000, 0x00080000, 0x00020000, 0x00040000, 0x08,   0x10,       0x20,
                                0x40,       0x02,       0x04,       0x01,       0x2000, 0x00010000, 0x00800000};
  const ModifierSet triggers{MK::rightCommand, MK::leftOption, MK::rightControl};
  for (int run = 0; run < 200; ++run) {
    EventNormalizer normalizer;
    KeyStateMachine machine(triggers, 0.5);
    double t = 0;
    for (int i = 0; i < 200; ++i) {
      std::uint64_t flags = 0;
      for (std::uint64_t bit : bits) {
        if (rng() % 3 == 0) flags |= bit;
      }
      const auto type = static_cast<RawEventType>(rng() % 4);
      // Two times in three the code falls in 54 to 63, which covers all eight modifier codes;
      // otherwise it is any code below 128.
      const auto code = static_cast<std::uint16_t>(rng() % 3 == 0 ? rng() % 128 : 54 + rng() % 10);
      // Each step adds between -0.05 and 0.349 seconds, so time sometimes runs backwards.
      t += static_cast<double>(rng() % 400) / 1000.0 - 0.05;
      const std::optional<KeyEvent> event = normalizer.normalize(RawEvent{type, code, flags, t, false});
      // Every key still held is shown by these flags: its family flag, and
      // its own side where the keyboard reports sides for that family.
      for (MK k : normalizer.held()) {
        ASSERT_NE(flags & flagMask(family(k)), 0u);
        // Adding the family bit and reading the sides back shows whether these flags carry any
        // side bit for k's family; only then must k's own side bit be set.
        const ModifierSet sides = heldFromFlags(flags | flagMask(family(k)));
        const bool familyHasSides = sides.containsFamily(family(k));
        ASSERT_TRUE(!familyHasSides || sides.contains(k));
      }
      if (!event) continue;
      // The emitted event's held set equals the normaliser's held set after that event.
      ASSERT_EQ(event->held, normalizer.held());
      if (event->kind.kind() == KeyEventKind::Case::modifierDown) {
        ASSERT_TRUE(event->held.contains(event->kind.key()));
      }
      if (event->kind.kind() == KeyEventKind::Case::modifierUp) {
        ASSERT_FALSE(event->held.contains(event->kind.key()));
      }
      const Decision d = machine.handle(*event, rng() % 2 == 0);
      // A decision other than pass-through may come only from the release of a trigger key, and it
      // must name that key.
      if (d != Decision::passThrough()) {
        ASSERT_EQ(event->kind, KeyEventKind::modifierUp(d.key()));
        ASSERT_TRUE(triggers.contains(d.key()));
      }
      // Every key with a state must be a trigger and must be held according to this event.
      for (MK k : allModifierKeys) {
        if (!machine.state(k)) continue;
        ASSERT_TRUE(triggers.contains(k));
        ASSERT_TRUE(event->held.contains(k));
      }
    }
  }
}
