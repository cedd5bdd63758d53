/*
 * Checks LiveGuestKeySender, which posts a shortcut as key events at HID level. Each event carries
 * the synthetic marker and is followed by a pause that the fixture records. Modifiers go down, the
 * key goes down and up, then the modifiers go up. Without Accessibility nothing is sent. If an
 * event cannot be created partway, what was pressed is released in reverse order and send returns
 * false.
 */
#include <gtest/gtest.h>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"
#include "PommelboxCore/Keys/GuestKeySequence.h"
#include "PommelboxCore/Taps/LiveGuestKeySender.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"

namespace pommelbox {
namespace {

using MK = ModifierKey;

class Sender : public ::testing::Test {
 protected:
  Sender() {
    // Installs a pass-through, listen-only session tap before every test.
    auto port = system->createTap(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                  platform::TapOptions::listenOnly, platform::maskBit(platform::EventType::keyDown),
                                  [](platform::EventType, platform::Event&) { return platform::TapResult::pass; });
  }
  // Turns each posted event into its key code, negated for a release, paired with its flags. It
  // also checks every post for HID location and the marker. The list is never cleared between
  // sends.
  std::vector<std::pair<std::int64_t, std::uint64_t>> posted() const {
    std::vector<std::pair<std::int64_t, std::uint64_t>> out;
    for (const auto& p : controlOf(*system).posted()) {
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
  // The pause callback only adds up the requested seconds, so tests never wait.
  LiveGuestKeySender sender{system, accessibility, [this](double s) { paused += s; }};
};

TEST_F(Sender, PostsTheMarkedSequenceAtHIDLevelTenMillisecondsApart) {
  EXPECT_TRUE(sender.send({49, {MK::leftControl}}));
  EXPECT_EQ(posted(), (std::vector<std::pair<std::int64_t, std::uint64_t>>{
                          {59, 0x40001}, {49, 0x40001}, {-49, 0x40001}, {-59, 0}}));
  // Four events followed by 0.010 seconds each make 0.040.
  EXPECT_NEAR(paused, 0.040, 1e-12);
  EXPECT_EQ(controlOf(*system).delivered().size(), 4u);
}

TEST_F(Sender, WithoutAccessibilityPostsNothingAndDoesNotWait) {
  controlOf(*accessibility).revoke();
  EXPECT_FALSE(sender.send({49, {MK::leftControl}}));
  EXPECT_TRUE(controlOf(*system).posted().empty());
  EXPECT_EQ(paused, 0);
}

TEST_F(Sender, StoppingHalfWayReleasesWhatWasPressedInReverseOrder) {
  // The key's press cannot be made: Control was down and goes up again.
  controlOf(*system).failEventCreation(1);
  EXPECT_FALSE(sender.send({49, {MK::leftControl}}));
  // send reports false and no event for key 49 is posted, only Control's press and release.
  EXPECT_EQ(posted(), (std::vector<std::pair<std::int64_t, std::uint64_t>>{{59, 0x40001}, {-59, 0}}));

  // Its release cannot be made: the key, then the modifiers, go up.
  controlOf(*system).clearDelivered();
  const auto before = controlOf(*system).posted().size();
  controlOf(*system).failEventCreation(3);
  EXPECT_FALSE(sender.send({40, {MK::leftShift, MK::leftCommand}}));
  const auto all = posted();
  // Posts from the earlier send remain, so only entries past the earlier size are compared.
  const std::vector<std::pair<std::int64_t, std::uint64_t>> tail(all.begin() + static_cast<std::ptrdiff_t>(before),
                                                                 all.end());
  EXPECT_EQ(tail, (std::vector<std::pair<std::int64_t, std::uint64_t>>{
                      {55, 0x100008}, {56, 0x12000A}, {40, 0x12000A}, {-40, 0x12000A}, {-56, 0x100008}, {-55, 0}}));

  // A key that is itself left Control, with left Control: its release stops
  // the sequence, and the Control pressed first still goes up.
  const auto start = controlOf(*system).posted().size();
  controlOf(*system).failEventCreation(3);
  EXPECT_FALSE(sender.send({59, {MK::leftControl}}));
  const auto again = posted();
  // The key and its modifier share key code 59; all four events still appear, with each press
  // before its release.
  EXPECT_EQ(
      (std::vector<std::pair<std::int64_t, std::uint64_t>>(again.begin() + static_cast<std::ptrdiff_t>(start),
                                                           again.end())),
      (std::vector<std::pair<std::int64_t, std::uint64_t>>{{59, 0x40001}, {59, 0x40001}, {-59, 0x40001}, {-59, 0}}));
}

}  // namespace
}  // namespace pommelbox
