/*
 * Checks AudioProfile construction, its JSON encoding and decoding, and the planner that turns
 * newly connected devices into audio actions. Profiles made by the helpers differ only in the last
 * byte of their UUID. Four fixed devices cover output-only, input-only and both-direction cases.
 * Each planner case passes a set of previously seen device UIDs, the current AudioState and some
 * profiles, then compares both the planned actions and the profiles reported as applied. The last
 * test sends damaged copies of one encoded profile through a support helper. For each document the
 * helper passes to the callback, it expects decoding to give a profile with a non-empty id.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Audio/AudioProfile.h"
#include "Support/DamagedJSON.h"

using namespace pommelbox;
using platform::json::DecodeError;
using platform::json::ObjectReader;
namespace A = AudioProfileAction;

namespace {

platform::Uuid uuid(int n) {
  platform::Uuid::Bytes b{};
  b[15] = static_cast<std::uint8_t>(n);
  return platform::Uuid(b);
}

// Builds a profile whose trigger name is always "Trigger" and whose output and input names are
// absent. Only the trigger UID, the output and input UIDs and the volume vary.
AudioProfile profile(int n, std::string trigger, std::optional<std::string> output = std::nullopt,
                     std::optional<std::string> input = std::nullopt,
                     std::optional<std::int64_t> volume = std::nullopt) {
  return AudioProfile(uuid(n), std::move(trigger), "Trigger", std::move(output), std::nullopt, std::move(input),
                      std::nullopt, volume);
}

// The two flags match the out() and in() helpers in the state tests: the first marks an output and
// the second an input. So X and Y are outputs, Z is an input and T is both.
const AudioDevice kX{"X", "Headset", true, false};
const AudioDevice kY{"Y", "Speakers", true, false};
const AudioDevice kZ{"Z", "USB Mic", false, true};
const AudioDevice kT{"T", "Dock", true, true};

}  // namespace

// The constructor clamps volume into 0...100. For example, -5 becomes 0, 250 becomes 100, 40 is
// kept, and an absent volume stays absent.
TEST(AudioProfile, ClampsVolumeOnConstructionOnly) {
  EXPECT_EQ(profile(1, "T", std::nullopt, std::nullopt, -5).volume, 0);
  EXPECT_EQ(profile(1, "T", std::nullopt, std::nullopt, 250).volume, 100);
  EXPECT_EQ(profile(1, "T", std::nullopt, std::nullopt, 40).volume, 40);
  EXPECT_EQ(profile(1, "T").volume, std::nullopt);

  // Decoding does not clamp, so 150 survives. An explicit null output reads as absent, and the
  // unknown "extra" key is ignored.
  const auto decoded = audioProfileFromJSON(ObjectReader(nlohmann::json::parse(
      R"({"id": "00000000-0000-0000-0000-000000000001", "triggerUID": "T", "triggerName": "Dock", "volume": 150,
          "outputUID": null, "extra": 1})")));
  EXPECT_EQ(decoded.volume, 150);
  EXPECT_EQ(decoded.outputUID, std::nullopt);
}

TEST(AudioProfile, JSONRoundTripAndUnreadableObjects) {
  const AudioProfile p(uuid(7), "T", "Dock", "X", "Headset", std::nullopt, std::nullopt, 30);
  // Encoding leaves out absent optionals and writes keys in sorted order, as the exact dump shows.
  // Decoding that JSON gives back an equal profile.
  const nlohmann::json j = p;
  EXPECT_EQ(j.dump(), R"({"id":"00000000-0000-0000-0000-000000000007","outputName":"Headset","outputUID":"X",)"
                      R"("triggerName":"Dock","triggerUID":"T","volume":30})");
  EXPECT_EQ(audioProfileFromJSON(ObjectReader(j)), p);
  // Every text here must throw DecodeError. They cover a missing triggerName, a missing id, an id
  // that is not a UUID, a numeric trigger, a string volume, a fractional volume, a volume one past
  // INT64_MAX, a numeric input, and a top-level value that is not an object.
  const char* unreadable[] = {
      R"({"id": "00000000-0000-0000-0000-000000000001", "triggerUID": "T"})",
      R"({"triggerUID": "T", "triggerName": "Dock"})",
      R"({"id": "nope", "triggerUID": "T", "triggerName": "Dock"})",
      R"({"id": "00000000-0000-0000-0000-000000000001", "triggerUID": 5, "triggerName": "Dock"})",
      R"({"id": "00000000-0000-0000-0000-000000000001", "triggerUID": "T", "triggerName": "Dock", "volume": "30"})",
      R"({"id": "00000000-0000-0000-0000-000000000001", "triggerUID": "T", "triggerName": "Dock", "volume": 3.5})",
      R"({"id": "00000000-0000-0000-0000-000000000001", "triggerUID": "T", "triggerName": "Dock", "volume": 9223372036854775808})",
      R"({"id": "00000000-0000-0000-0000-000000000001", "triggerUID": "T", "triggerName": "Dock", "inputUID": 1})",
      R"("profile")",
  };
  for (const char* text : unreadable)
    EXPECT_THROW((void)audioProfileFromJSON(ObjectReader(nlohmann::json::parse(text))), DecodeError) << text;
}

TEST(AudioProfilePlanner, Plans) {
  using Actions = std::vector<AudioProfileActionValue>;
  // Both states list all four devices. withTrigger has Y as the default output, while noDefault
  // has none.
  const AudioState withTrigger{{kX, kY, kZ, kT}, "Y", std::nullopt};
  const AudioState noDefault{{kX, kY, kZ, kT}, std::nullopt, std::nullopt};
  // before leaves out T, so a profile triggered by T fires in most rows.
  const std::set<std::string> before{"X", "Y", "Z"};
  const AudioProfile outAndVolume = profile(1, "T", "X", std::nullopt, 40);
  const AudioProfile volumeOnly = profile(2, "T", std::nullopt, std::nullopt, 30);
  const AudioProfile missingOutput = profile(3, "T", "gone", "Z");
  const AudioProfile outputOnly = profile(4, "T", "X");
  const AudioProfile volume50 = profile(5, "T", std::nullopt, std::nullopt, 50);
  const AudioProfile micTrigger = profile(6, "Z", "Y");
  const AudioProfile inputAsOutput = profile(7, "T", "Z");

  struct Case {
    const char* name;
    std::set<std::string> previous;
    AudioState state;
    std::vector<AudioProfile> profiles;
    Actions actions;
    std::vector<AudioProfile> applied;
  };
  // A profile fires only when its trigger UID is connected and missing from the previous set. For
  // example, outAndVolume sets X and then volume 40 on X, and volumeOnly targets the default Y. An
  // unconnected output is skipped while its input Z still applies. A later volume-only profile
  // targets the output set just before it. An output that is already the default is still set.
  const Case cases[] = {
      {"nothing arrived", {"X", "Y", "Z", "T"}, withTrigger, {outAndVolume}, {}, {}},
      {"no profiles", before, withTrigger, {}, {}, {}},
      {"output then its volume",
       before,
       withTrigger,
       {outAndVolume},
       {A::SetOutput{"X"}, A::SetVolume{"X", 40}},
       {outAndVolume}},
      {"volume of the default output", before, withTrigger, {volumeOnly}, {A::SetVolume{"Y", 30}}, {volumeOnly}},
      {"volume without any output", before, noDefault, {volumeOnly}, {}, {}},
      {"unconnected output skipped", before, withTrigger, {missingOutput}, {A::SetInput{"Z"}}, {missingOutput}},
      {"volume target carries over",
       before,
       withTrigger,
       {outputOnly, volume50},
       {A::SetOutput{"X"}, A::SetVolume{"X", 50}},
       {outputOnly, volume50}},
      {"an input-only trigger fires", {"X", "Y", "T"}, withTrigger, {micTrigger}, {A::SetOutput{"Y"}}, {micTrigger}},
      {"an input is not an output", before, withTrigger, {inputAsOutput}, {}, {}},
      {"other triggers do not fire", before, withTrigger, {micTrigger}, {}, {}},
      {"already default still set",
       before,
       withTrigger,
       {profile(8, "T", "Y")},
       {A::SetOutput{"Y"}},
       {profile(8, "T", "Y")}},
  };
  for (const Case& c : cases) {
    const auto plan = AudioProfilePlanner::plan(c.previous, c.state, c.profiles);
    EXPECT_EQ(plan.actions, c.actions) << c.name;
    EXPECT_EQ(plan.applied, c.applied) << c.name;
  }
  // A decoded volume beyond 100 is planned as stored.
  auto loud = audioProfileFromJSON(ObjectReader(nlohmann::json::parse(
      R"({"id": "00000000-0000-0000-0000-000000000009", "triggerUID": "T", "triggerName": "Dock", "volume": 150})")));
  // Because decoding keeps 150 unclamped, the planner passes that volume unchanged to the default
  // output Y.
  EXPECT_EQ(AudioProfilePlanner::plan(before, withTrigger, {loud}).actions, (Actions{A::SetVolume{"Y", 150}}));
}

TEST(AudioProfile, DamagedObjectsFailCleanly) {
  // Every optional field is filled, so damage can reach every key.
  const std::string good = nlohmann::json(AudioProfile(uuid(3), "T", "Dock", "X", "Headset", "Z", "Mic", 70)).dump();
  testing_support::decodeDamagedJSON(good, 23, "{}[]\",:0-9.aelnrstu", [](const nlohmann::json& doc) {
    EXPECT_FALSE(audioProfileFromJSON(ObjectReader(doc)).id.string().empty());
  });
}
