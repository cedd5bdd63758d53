/*
 * Checks GuestKeySequence, which turns a shortcut into synthetic key events, and
 * LiveGuestKeySender, which posts that sequence. Modifiers go down first, the key goes down and
 * up, then the modifiers come up in reverse; flags build up with each press and fall away with
 * each release. The sender fixture records pauses instead of sleeping and reduces posted events to
 * signed key codes with their flags for comparison.
 */
#include <gtest/gtest.h>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Clock.h"
#include "PommelboxCore/GuestKeySequence.h"
#include "PommelboxCore/LiveGuestKeySender.h"
#include "PommelboxCore/SyntheticEvents.h"

namespace pommelbox {
namespace {

using MK = ModifierKey;
using E = SyntheticKeyEvent;

TEST(GuestKeySequence, PressesInRawNameOrderAndReleasesInReverse) {
  struct Case {
    ShortcutKey key;
    std::vector<E> events;
  };
  // In every row the last field is true on modifier events and false on the key's own, and the
  // final release carries flags 0; a key with no modifiers gives only its own down and up.
  const Case cases[] = {
      {{49, {MK::leftControl}}, {{59, true, 0x40001, true}, {49, true, 0x40001, false}, {49, false, 0x40001, false},
                                 {59, false, 0, true}}},
      {{40, {MK::leftShift, MK::leftCommand}},
       {{55, true, 0x100008, true}, {56, true, 0x12000A, true}, {40, true, 0x12000A, false},
        {40, false, 0x12000A, false}, {56, false, 0x100008, true}, {55, false, 0, true}}},
      {{7, {MK::leftShift, MK::rightShift}},
       {{56, true, 0x20002, true}, {60, true, 0x20006, true}, {7, true, 0x20006, false}, {7, false, 0x20006, false},
        {60, false, 0x20002, true}, {56, false, 0, true}}},
      {{96, {}}, {{96, true, 0, false}, {96, false, 0, false}}},
  };
  for (const auto& c : cases) EXPECT_EQ(GuestKeySequence::events(c.key), c.events) << c.key.storageString();
}

TEST(GuestKeySequence, AllEightModifiers) {
  ModifierSet all;
  for (MK k : allModifierKeys) all.insert(k);
  const auto events = GuestKeySequence::events({0, all});
  // Eight modifier presses, the key's down and up, and eight releases make 18 events, so the
  // release of press i sits at index 17 - i.
  ASSERT_EQ(events.size(), 18u);
  const std::uint16_t pressOrder[8] = {55, 59, 58, 56, 54, 62, 61, 60};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(events[i].keyCode, pressOrder[i]);
    EXPECT_EQ(events[17 - i].keyCode, pressOrder[i]);
  }
  // Index 8 is the key's press, made while all eight modifiers are down.
  EXPECT_EQ(events[8].flags, 0x1E207Fu);
  // A family bit goes with the release of the last key of its family.
  ModifierSet down = all;
  // Walks the releases from index 10, dropping each released modifier from `down` before checking
  // every family's flag.
  for (std::size_t i = 10; i < 18; ++i) {
    down.erase(*modifierKey(events[i].keyCode));
    for (ModifierFamily f : allModifierFamilies) {
      EXPECT_EQ((events[i].flags & flagMask(f)) != 0, down.containsFamily(f)) << i;
    }
  }
  EXPECT_EQ(events[17].flags, 0u);
}

class Sender : public ::testing::Test {
 protected:
  Sender() {
    // Installs a listen-only key-down tap at session level that passes every event; the returned
    // port is not kept.
    auto port = system->createTap(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                  platform::TapOptions::listenOnly, platform::maskBit(platform::EventType::keyDown),
                                  [](platform::EventType, platform::Event&) { return platform::TapResult::pass; });
  }
  // Encodes each posted event as its key code, negated for anything but a key-down, paired with
  // its flags; each call also checks that every event went to HID level carrying the synthetic
  // marker.
  std::vector<std::pair<std::int64_t, std::uint64_t>> posted() const {
    std::vector<std::pair<std::int64_t, std::uint64_t>> out;
    for (const auto& p : system->control().posted()) {
      out.emplace_back(p.event.type() == platform::EventType::keyDown
                           ? p.event.integerField(platform::EventField::keyboardKeycode)
                           : -p.event.integerField(platform::EventField::keyboardKeycode),
                       p.event.flags());
      EXPECT_EQ(p.location, platform::TapLocation::hid);
      EXPECT_EQ(p.event.integerField(platform::EventField::eventSourceUserData), SyntheticEvents::marker());
    }
    return out;
  }
  platform::ManualClock clock{5.0};
  platform::RunLoop loop{clock};
  std::shared_ptr<platform::EventSystem> system = std::make_shared<platform::EventSystem>(loop);
  std::shared_ptr<platform::Accessibility> accessibility = std::make_shared<platform::Accessibility>();
  double paused = 0;
  // The pause callback only adds up the requested seconds, so tests read the total wait from
  // `paused` with no real delay.
  LiveGuestKeySender sender{system, accessibility, [this](double s) { paused += s; }};
};

TEST_F(Sender, PostsTheMarkedSequenceAtHIDLevelTenMillisecondsApart) {
  EXPECT_TRUE(sender.send({49, {MK::leftControl}}));
  EXPECT_EQ(posted(), (std::vector<std::pair<std::int64_t, std::uint64_t>>{
                          {59, 0x40001}, {49, 0x40001}, {-49, 0x40001}, {-59, 0}}));
  // Four events and 0.040 s in total make ten milliseconds per event.
  EXPECT_NEAR(paused, 0.040, 1e-12);
  EXPECT_EQ(system->control().delivered().size(), 4u);
}

TEST_F(Sender, WithoutAccessibilityPostsNothingAndDoesNotWait) {
  accessibility->control().revoke();
  EXPECT_FALSE(sender.send({49, {MK::leftControl}}));
  EXPECT_TRUE(system->control().posted().empty());
  EXPECT_EQ(paused, 0);
}

TEST_F(Sender, StoppingHalfWayReleasesWhatWasPressedInReverseOrder) {
  // The key's press cannot be made: Control was down and goes up again.
  system->control().failEventCreation(1);
  EXPECT_FALSE(sender.send({49, {MK::leftControl}}));
  EXPECT_EQ(posted(), (std::vector<std::pair<std::int64_t, std::uint64_t>>{{59, 0x40001}, {-59, 0}}));

  // Its release cannot be made: the key, then the modifiers, go up.
  system->control().clearDelivered();
  // The posted list is cumulative across sends, so its size before this send marks where the new
  // events begin.
  const auto before = system->control().posted().size();
  system->control().failEventCreation(3);
  EXPECT_FALSE(sender.send({40, {MK::leftShift, MK::leftCommand}}));
  const auto all = posted();
  const std::vector<std::pair<std::int64_t, std::uint64_t>> tail(all.begin() + static_cast<std::ptrdiff_t>(before),
                                                                  all.end());
  EXPECT_EQ(tail, (std::vector<std::pair<std::int64_t, std::uint64_t>>{
                      {55, 0x100008}, {56, 0x12000A}, {40, 0x12000A}, {-40, 0x12000A}, {-56, 0x100008}, {-55, 0}}));
}

}  // namespace
}  // namespace pommelbox
