/*
 * Tests for device identity and per-device profiles. It checks when two InputDeviceIdentity values
 * match, and that an empty serial counts as absent when built in code. It checks the JSON forms of
 * DeviceProfile and DeviceSettings and which files fail to decode. It checks how
 * DeviceProfilePlanner picks active profiles and overlays them on the user's settings, using a
 * remembered baseline to restore them later. It also checks the raw strings of the enums.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Devices/DeviceProfile.h"
#include "Support/DamagedJSON.h"

using namespace pommelbox;
using platform::json::DecodeError;
using platform::json::ObjectReader;
using Kind = InputDeviceIdentity::Kind;
using SD = ScrollDirection;
using Outcome = DeviceProfilePlanner::Outcome;

namespace {

const platform::Uuid kId1 = *platform::Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const platform::Uuid kId2 = *platform::Uuid::parse("11111111-2222-4333-8444-555555555555");

// The default identity has vendor 0x05AC and product 0x24F, with no serial.
InputDeviceIdentity keyboard(std::optional<std::string> serial = std::nullopt, std::int64_t product = 0x24F) {
  return {0x05AC, product, std::move(serial), "Magic Keyboard", Kind::keyboard};
}

// Fields in order: functionKeys, windowsKeys, scrollMouse, scrollTrackpad. These are the user's
// own settings that profiles overlay.
const DeviceSettings kUser{false, false, SD::system, SD::natural};

}  // namespace

TEST(InputDeviceIdentity, Matching) {
  struct Case {
    InputDeviceIdentity a, b;
    bool match;
  };
  // A serial missing on either side matches any serial, but two different serials do not. Vendor
  // and product must be equal, while name and kind do not matter.
  const Case cases[] = {
      {keyboard("A"), keyboard(), true},
      {keyboard(), keyboard("A"), true},
      {keyboard("A"), keyboard("A"), true},
      {keyboard("A"), keyboard("B"), false},
      {keyboard("A"), keyboard("A", 1), false},
      {keyboard(), InputDeviceIdentity(0x046D, 0x24F, std::nullopt, "Magic Keyboard", Kind::keyboard), false},
      {keyboard(), InputDeviceIdentity(0x05AC, 0x24F, std::nullopt, "Other", Kind::mouse), true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].a.matches(cases[i].b), cases[i].match) << i;
  // An empty serial passed to the constructor becomes absent, so keyboard("") equals keyboard().
  EXPECT_EQ(keyboard("").serial(), std::nullopt);
  EXPECT_EQ(keyboard(""), keyboard());
}

TEST(DeviceProfile, JSONForms) {
  const DeviceProfile profile{kId1, keyboard("S1"), true, std::nullopt, SD::traditional, std::nullopt};
  const nlohmann::json j = profile;
  // Unset options are left out of the JSON, and the IDs print as decimal: 0x24F is 591 and 0x05AC
  // is 1452.
  EXPECT_EQ(j.dump(), R"({"device":{"kind":"keyboard","name":"Magic Keyboard","productID":591,"serial":"S1",)"
                      R"("vendorID":1452},"functionKeys":true,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                      R"("scrollMouse":"traditional"})");
  EXPECT_EQ(deviceProfileFromJSON(ObjectReader(j)), profile);

  // An empty serial read from a file stays empty rather than absent.
  const auto stored = inputDeviceIdentityFromJSON(ObjectReader(
      nlohmann::json::parse(R"({"vendorID": 1, "productID": 2, "serial": "", "name": "n", "kind": "mouse"})")));
  // The decoder keeps an empty serial, unlike the constructor.
  EXPECT_EQ(stored.serial(), std::string());
  const auto lower = deviceProfileFromJSON(ObjectReader(nlohmann::json::parse(
      R"({"id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "device": {"vendorID": 1, "productID": 2, "name": "n",
          "kind": "mouse"}, "windowsKeys": null})")));
  // A lowercase UUID parses to the same ID, and a null option reads as unset.
  EXPECT_EQ(lower.id, kId1);
  EXPECT_FALSE(lower.windowsKeys);
  // Every option is unset here, so the profile changes nothing.
  EXPECT_FALSE(lower.changesSomething());

  const DeviceSettings settings{true, false, SD::natural, SD::system};
  const nlohmann::json s = settings;
  EXPECT_EQ(s.dump(), R"({"functionKeys":true,"scrollMouse":"natural","scrollTrackpad":"system","windowsKeys":false})");
  EXPECT_EQ(deviceSettingsFromJSON(ObjectReader(s)), settings);

  // These are, in order: missing id, bad UUID, missing device, unknown kind, string vendorID,
  // missing vendorID, productID beyond 64 bits, unknown scroll value, non-boolean flag, non-string
  // serial, device given as an array, and a root array.
  const char* unreadable[] = {
      R"({"device": {"vendorID": 1, "productID": 2, "name": "n", "kind": "mouse"}})",
      R"({"id": "not-a-uuid", "device": {"vendorID": 1, "productID": 2, "name": "n", "kind": "mouse"}})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "device": {"vendorID": 1, "productID": 2, "name": "n", "kind": "pen"}})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "device": {"vendorID": "1", "productID": 2, "name": "n", "kind": "mouse"}})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "device": {"productID": 2, "name": "n", "kind": "mouse"}})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "device": {"vendorID": 1, "productID": 18446744073709551615, "name": "n", "kind": "mouse"}})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "device": {"vendorID": 1, "productID": 2, "name": "n", "kind": "mouse"}, "scrollMouse": "up"})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "device": {"vendorID": 1, "productID": 2, "name": "n", "kind": "mouse"}, "functionKeys": 1})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "device": {"vendorID": 1, "productID": 2, "name": "n", "kind": "mouse", "serial": 3}})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "device": []})",
      R"([])",
  };
  for (const char* text : unreadable) {
    EXPECT_THROW((void)deviceProfileFromJSON(ObjectReader(nlohmann::json::parse(text))), DecodeError) << text;
  }
  // Unlike a profile's options, every settings field is required, so a missing scrollTrackpad
  // fails.
  EXPECT_THROW((void)deviceSettingsFromJSON(ObjectReader(
                   nlohmann::json::parse(R"({"functionKeys": true, "windowsKeys": false, "scrollMouse": "natural"})"))),
               DecodeError);
}

TEST(DeviceProfilePlanner, ActiveProfiles) {
  const DeviceProfile empty{kId1, keyboard(), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  const DeviceProfile kb{kId2, keyboard(), true, std::nullopt, std::nullopt, std::nullopt};
  // A profile that sets nothing is never active, even when its device is there.
  EXPECT_EQ(DeviceProfilePlanner::active({empty, kb}, {keyboard("A"), keyboard("B")}), std::vector<DeviceProfile>{kb});
  EXPECT_TRUE(DeviceProfilePlanner::active({kb}, {}).empty());
}

TEST(DeviceProfilePlanner, Resolve) {
  const InputDeviceIdentity mouse(0x046D, 0xB034, std::nullopt, "MX Master 3S", Kind::mouse);
  const DeviceProfile first{kId1, keyboard(), std::nullopt, true, SD::natural, std::nullopt};
  const DeviceProfile second{kId2, mouse, std::nullopt, std::nullopt, SD::traditional, std::nullopt};
  // This is kUser with the first profile's windowsKeys and mouse scroll applied, and then the
  // second profile's mouse scroll applied on top.
  const DeviceSettings overlaid{false, true, SD::traditional, SD::natural};

  struct Case {
    const char* name;
    std::vector<InputDeviceIdentity> connected;
    DeviceSettings current;
    std::optional<DeviceSettings> baseline;
    Outcome expected;
  };
  // An Outcome is the settings to apply, the baseline to remember, and the active profiles; an
  // unset entry means no change.
  const Case cases[] = {
      {"later profile wins per field", {keyboard(), mouse}, kUser, std::nullopt, {overlaid, kUser, {first, second}}},
      {"remembered baseline is the base", {keyboard(), mouse}, overlaid, kUser, {std::nullopt, kUser, {first, second}}},
      {"last device gone restores once", {}, overlaid, kUser, {kUser, std::nullopt, {}}},
      {"nothing remembered, nothing changes", {}, overlaid, std::nullopt, {std::nullopt, std::nullopt, {}}},
      {"baseline equal to current", {}, kUser, kUser, {std::nullopt, std::nullopt, {}}},
      {"only the keyboard",
       {keyboard("X")},
       kUser,
       std::nullopt,
       {DeviceSettings{false, true, SD::natural, SD::natural}, kUser, {first}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceProfilePlanner::resolve(c.connected, {first, second}, c.current, c.baseline), c.expected) << c.name;
  }
}

TEST(DeviceProfile, DamagedObjectsFailCleanly) {
  const std::string good =
      nlohmann::json(DeviceProfile{kId1, keyboard("S"), true, false, SD::natural, SD::traditional}).dump();
  // Each damaged copy must either decode or throw DecodeError; unlike the history test, the number
  // of copies that decode is not checked.
  testing_support::decodeDamagedJSON(good, 24, "{}[]\",:0-9.aeklnrstuy",
                                     [](const nlohmann::json& doc) { (void)deviceProfileFromJSON(ObjectReader(doc)); });
}

TEST(ScrollDirection, RawValues) {
  EXPECT_EQ(toRaw(SD::system), "system");
  EXPECT_EQ(toRaw(SD::natural), "natural");
  EXPECT_EQ(toRaw(SD::traditional), "traditional");
  EXPECT_EQ(fromRaw<SD>("natural"), SD::natural);
  // Raw strings are matched case-sensitively.
  EXPECT_FALSE(fromRaw<SD>("Natural"));
  EXPECT_EQ(toRaw(Kind::mouse), "mouse");
  EXPECT_EQ(fromRaw<Kind>("keyboard"), Kind::keyboard);
  EXPECT_FALSE(fromRaw<Kind>("trackpad"));
}
