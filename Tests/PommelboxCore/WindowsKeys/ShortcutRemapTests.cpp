/*
 * Checks how remapped Windows-shortcut outputs are converted to stored keys and JSON and back, and
 * how presets are stored as JSON. Only remappable shortcuts and allowed outputs, which need a
 * modifier, survive either way. Unknown modifier names are dropped and known ones are stored as
 * sorted names. Malformed JSON gives no result, while a damaged entry inside valid JSON is skipped
 * on its own. ShortcutRemapStore reads both values from a defaults domain as JSON data, filters
 * what it writes, notifies once per set and leaves unusable stored values in place.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/WindowsKeys/ShortcutRemap.h"
#include "PommelboxCore/WindowsKeys/ShortcutRemapStore.h"
#include "Support/Garbling.h"

using namespace pommelbox;
using MK = ModifierKey;
using WS = WindowsShortcut;

namespace {

// Wraps the text's bytes as a plist data value, the form the store reads its JSON from.
platform::PlistValue data(const std::string& text) { return platform::PlistValue::Data(text.begin(), text.end()); }

// Returns a marker string for values that are not data, so a failed comparison shows something
// readable.
std::string text(const platform::PlistValue& value) {
  const platform::PlistValue::Data* bytes = value.data();
  return bytes == nullptr ? std::string("<not data>") : std::string(bytes->begin(), bytes->end());
}

const platform::Uuid presetId = *platform::Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

const std::string samplePresets =
    R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Mine","outputs":{"copy":{"keyCode":8,)"
    R"("modifiers":["leftCommand","leftOption"]},"redo":{"keyCode":6,"modifiers":["leftCommand","leftShift"]}}},)"
    R"({"id":"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9","name":"빈 것","outputs":{}}])";

}  // namespace

TEST(ShortcutRemap, StoredKeySortsNamesAndSkipsUnknownOnes) {
  // Modifiers are stored as names in sorted order, whatever order the key gave them in.
  const StoredShortcutKey stored(ShortcutKey{31, {MK::rightOption, MK::leftCommand}});
  EXPECT_EQ(stored.modifiers, (std::vector<std::string>{"leftCommand", "rightOption"}));
  EXPECT_EQ(stored.key(), (ShortcutKey{31, {MK::leftCommand, MK::rightOption}}));

  // "hyper" is unknown and "LeftShift" differs only in case, so both are dropped and leftCommand
  // plus leftShift remain.
  const StoredShortcutKey odd(6, {"leftShift", "leftCommand", "hyper", "LeftShift"});
  EXPECT_EQ(odd.key(), (ShortcutKey{6, {MK::leftCommand, MK::leftShift}}));
}

TEST(ShortcutRemap, EncodeKeepsOnlyRemappableShortcuts) {
  // Of these four shortcuts only copy is remappable, so encode and outputsJSON keep just that
  // entry.
  const WindowsShortcutOutputs outputs{
      {WS::copy, {8, {MK::leftCommand, MK::leftOption}}},
      {WS::home, {123, {MK::leftCommand}}},
      {WS::finderOpen, {31, {MK::leftCommand}}},
      {WS::forceQuit, {53, {MK::leftCommand, MK::leftOption}}},
  };
  const auto stored = ShortcutRemap::encode(outputs);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.at("copy"), StoredShortcutKey(8, {"leftCommand", "leftOption"}));
  EXPECT_EQ(ShortcutRemap::outputsJSON(outputs), R"({"copy":{"keyCode":8,"modifiers":["leftCommand","leftOption"]}})");
}

TEST(ShortcutRemap, DecodeSkipsWhatIsNoRemappableShortcutOrNoAllowedOutput) {
  struct Case {
    const char* what;
    std::map<std::string, StoredShortcutKey> stored;
    WindowsShortcutOutputs decoded;
  };
  const Case cases[] = {
      {"capital letter", {{"Copy", {8, {"leftCommand"}}}}, {}},
      {"not remappable", {{"finderOpen", {31, {"leftCommand"}}}}, {}},
      {"unknown name skipped",
       {{"redo", {6, {"leftShift", "leftCommand", "superKey"}}}},
       {{WS::redo, {6, {MK::leftCommand, MK::leftShift}}}}},
      // Every modifier unknown would leave a bare "c": dropped instead.
      {"all names unknown", {{"copy", {8, {"Command", "hyper"}}}}, {}},
      {"no modifiers", {{"paste", {9, {}}}}, {}},
      {"a modifier key as output", {{"cut", {56, {"leftCommand"}}}}, {}},
      {"Option and a letter", {{"undo", {6, {"leftOption"}}}}, {}},
      {"Option and a function key", {{"undo", {122, {"leftOption"}}}}, {{WS::undo, {122, {MK::leftOption}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShortcutRemap::decode(c.stored), c.decoded);
  }
}

TEST(ShortcutRemap, AllowedOutputsNeedAModifier) {
  // F-key 122 on its own passes the general policy but not the output rule, which demands a
  // modifier; a letter with only Shift fails, while Control makes it pass.
  EXPECT_TRUE(ShortcutPolicy::isAllowed(ShortcutKey{122, {}}));
  EXPECT_FALSE(ShortcutRemap::isAllowedOutput(ShortcutKey{122, {}}));
  EXPECT_TRUE(ShortcutRemap::isAllowedOutput(ShortcutKey{122, {MK::rightShift}}));
  EXPECT_TRUE(ShortcutRemap::isAllowedOutput(ShortcutKey{8, {MK::rightControl}}));
  EXPECT_FALSE(ShortcutRemap::isAllowedOutput(ShortcutKey{8, {MK::leftShift}}));
}

TEST(ShortcutRemap, OutputsRoundTrip) {
  // Every remappable shortcut, with a different allowed key each.
  WindowsShortcutOutputs outputs;
  std::uint16_t code = 0;
  for (WS s : remappableWindowsShortcuts) {
    // The braced arguments are evaluated left to right, so code is already incremented in the
    // bits: the first key gets code 0 and bits 1*37|0x40 = 101, and at code 7 the value 323 is cut
    // to 67 by the cast. With 0x40 always set, no output is left without a modifier.
    outputs[s] = ShortcutKey{code++, ModifierSet::fromBits(static_cast<std::uint8_t>(code * 37 | 0x40))};
  }
  const std::string json = ShortcutRemap::outputsJSON(outputs);
  EXPECT_EQ(ShortcutRemap::outputsFromJSON(json), outputs);
  EXPECT_EQ(ShortcutRemap::decode(ShortcutRemap::encode(outputs)), outputs);
  // An empty object decodes to empty outputs, not to nullopt.
  EXPECT_EQ(ShortcutRemap::outputsFromJSON("{}"), WindowsShortcutOutputs{});
}

TEST(ShortcutRemap, Presets) {
  const auto presets = ShortcutRemap::presetsFromJSON(samplePresets);
  ASSERT_TRUE(presets);
  ASSERT_EQ(presets->size(), 2u);
  EXPECT_EQ((*presets)[0].id, presetId);
  EXPECT_EQ((*presets)[0].name, "Mine");
  EXPECT_EQ((*presets)[0].shortcuts(), (WindowsShortcutOutputs{{WS::copy, {8, {MK::leftCommand, MK::leftOption}}},
                                                               {WS::redo, {6, {MK::leftCommand, MK::leftShift}}}}));
  EXPECT_EQ((*presets)[1].name, "빈 것");
  EXPECT_TRUE((*presets)[1].outputs.empty());
  // Decoding the encoded presets gives them back, and the encoding matches the sample byte for
  // byte.
  EXPECT_EQ(ShortcutRemap::presetsFromJSON(ShortcutRemap::presetsJSON(*presets)), presets);
  EXPECT_EQ(ShortcutRemap::presetsJSON(*presets), samplePresets);

  const ShortcutRemapPreset made = ShortcutRemapPreset::make(
      presetId, "x", {{WS::print, {35, {MK::leftCommand}}}, {WS::end, {124, {MK::leftCommand}}}});
  EXPECT_EQ(made.outputs, (std::map<std::string, StoredShortcutKey>{{"print", {35, {"leftCommand"}}}}));

  // A lower-case id reads as the same preset.
  EXPECT_EQ(
      ShortcutRemap::presetsFromJSON(R"([{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","name":"Mine","outputs":{}}])")
          ->front()
          .id,
      presetId);
}

// A value that is no JSON object (array) does not decode at all; inside one,
// each damaged entry is skipped and the others stay.
TEST(ShortcutRemap, MalformedValuesDoNotDecode) {
  // Empty input, an array, null, a number and an object missing its closing brace all fail as a
  // whole.
  for (const char* json : {"", "[]", "null", "7", R"({"copy":{"keyCode":8,"modifiers":["leftCommand"]})"}) {
    EXPECT_EQ(ShortcutRemap::outputsFromJSON(json), std::nullopt) << json;
  }
  // Presets must be a complete JSON array; an object or a truncated array gives nullopt.
  for (const char* json : {"", "{}", "null", R"([{"name":"a"})"}) {
    EXPECT_EQ(ShortcutRemap::presetsFromJSON(json), std::nullopt) << json;
  }
}

TEST(ShortcutRemap, DamagedEntriesAreSkippedOneByOne) {
  const WindowsShortcutOutputs pasteOnly{{WS::paste, {9, {MK::leftCommand, MK::leftShift}}}};
  const std::string goodPaste = R"("paste":{"keyCode":9,"modifiers":["leftCommand","leftShift"]})";
  // Each value is broken in a different way: null, a missing field, a negative code, 65536 beyond
  // 16 bits, 8.0, a string code, a non-array or non-string modifier, a bare number, and 2^64.
  const char* damagedCopy[] = {
      R"("copy":null)",
      R"("copy":{"keyCode":8})",
      R"("copy":{"modifiers":["leftCommand"]})",
      R"("copy":{"keyCode":-1,"modifiers":["leftCommand"]})",
      R"("copy":{"keyCode":65536,"modifiers":["leftCommand"]})",
      R"("copy":{"keyCode":8.0,"modifiers":["leftCommand"]})",
      R"("copy":{"keyCode":"8","modifiers":["leftCommand"]})",
      R"("copy":{"keyCode":8,"modifiers":"leftCommand"})",
      R"("copy":{"keyCode":8,"modifiers":[1]})",
      R"("copy":7)",
      R"("copy":{"keyCode":18446744073709551616,"modifiers":["leftCommand"]})",
  };
  for (const char* copy : damagedCopy) {
    // The damaged copy comes first, so skipping it must not stop paste from being read.
    const std::string json = "{" + std::string(copy) + "," + goodPaste + "}";
    EXPECT_EQ(ShortcutRemap::outputsFromJSON(json), pasteOnly) << json;
  }

  const std::string good = R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Mine","outputs":{}})";
  // Missing name, missing outputs, missing id, an id that is no UUID, a numeric name, outputs as
  // an array, and entries that are not objects.
  const char* damagedPresets[] = {
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","outputs":{}})",
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"a"})",
      R"({"name":"a","outputs":{}})",
      R"({"id":"not-a-uuid","name":"a","outputs":{}})",
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":3,"outputs":{}})",
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"a","outputs":[]})",
      "7",
      "null",
  };
  for (const char* bad : damagedPresets) {
    const std::string json = "[" + std::string(bad) + "," + good + "]";
    const auto presets = ShortcutRemap::presetsFromJSON(json);
    ASSERT_TRUE(presets) << json;
    ASSERT_EQ(presets->size(), 1u) << json;
    EXPECT_EQ(presets->front().name, "Mine") << json;
  }
  // Inside a preset, a damaged output goes and its siblings stay.
  const auto presets = ShortcutRemap::presetsFromJSON(
      R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Mine","outputs":{"copy":{"keyCode":-1},)" + goodPaste +
      "}}]");
  ASSERT_TRUE(presets);
  EXPECT_EQ(presets->front().shortcuts(), pasteOnly);
}

// Random and truncated stored values: each decodes to something that passes
// the decoder's own rules, or does not decode; never a crash.
TEST(ShortcutRemap, GarbledValuesGiveDesignedResults) {
  const std::string sampleOutputs = ShortcutRemap::outputsJSON(
      {{WS::copy, {8, {MK::leftCommand, MK::leftOption}}}, {WS::redo, {6, {MK::leftCommand, MK::leftShift}}}});
  // Any decoded result must hold only remappable shortcuts with allowed outputs, and it must
  // survive another encode and decode unchanged.
  const auto checkOutputs = [](const std::string& json) {
    if (const auto outputs = ShortcutRemap::outputsFromJSON(json)) {
      for (const auto& [shortcut, key] : *outputs) {
        ASSERT_TRUE(isRemappable(shortcut)) << json;
        ASSERT_TRUE(ShortcutRemap::isAllowedOutput(key)) << json;
      }
      ASSERT_EQ(ShortcutRemap::outputsFromJSON(ShortcutRemap::outputsJSON(*outputs)), outputs) << json;
    }
  };
  const auto checkPresets = [](const std::string& json) {
    if (const auto presets = ShortcutRemap::presetsFromJSON(json)) {
      ASSERT_EQ(ShortcutRemap::presetsFromJSON(ShortcutRemap::presetsJSON(*presets)), presets) << json;
    }
  };
  // Each garbled variant produced from the two samples goes through its checker; inputs that fail
  // to decode are simply passed over.
  testing_support::forEachGarbling(sampleOutputs, 15, {}, checkOutputs);
  testing_support::forEachGarbling(samplePresets, 16, {}, checkPresets);
}

TEST(ShortcutRemapStore, ReadsAndWritesTheDefaults) {
  auto defaults = platform::DefaultsDomain::ephemeral("remaps");
  // paste carries only an unknown modifier and home is not remappable, so copy is the only output
  // read back.
  ASSERT_TRUE(defaults->set(
      ShortcutRemapStore::customOutputsKey,
      data(R"({"copy":{"keyCode":8,"modifiers":["leftCommand","leftOption"]},)"
           R"("paste":{"keyCode":9,"modifiers":["hyper"]},"home":{"keyCode":1,"modifiers":["leftCommand"]}})")));
  ASSERT_TRUE(defaults->set(ShortcutRemapStore::presetsKey, data(samplePresets)));

  ShortcutRemapStore store(defaults);
  EXPECT_EQ(store.customOutputs(), (WindowsShortcutOutputs{{WS::copy, {8, {MK::leftCommand, MK::leftOption}}}}));
  ASSERT_EQ(store.presets().size(), 2u);
  EXPECT_EQ(store.presets()[0].id, presetId);

  int changes = 0;
  // Each successful set fires objectWillChange once, which is why the count ends at 2.
  auto token = store.objectWillChange().subscribe([&] { ++changes; }, nullptr);
  // finderDelete is not remappable and save has no modifier, so only undo is kept and written,
  // with its modifiers sorted.
  ASSERT_TRUE(store.customOutputs.set({{WS::undo, {6, {MK::rightOption, MK::leftCommand}}},
                                       {WS::finderDelete, {51, {MK::leftCommand}}},
                                       {WS::save, {1, {}}}}));
  EXPECT_EQ(store.customOutputs(), (WindowsShortcutOutputs{{WS::undo, {6, {MK::leftCommand, MK::rightOption}}}}));
  EXPECT_EQ(text(*defaults->object(ShortcutRemapStore::customOutputsKey)),
            R"({"undo":{"keyCode":6,"modifiers":["leftCommand","rightOption"]}})");
  ASSERT_TRUE(store.presets.set({}));
  EXPECT_EQ(text(*defaults->object(ShortcutRemapStore::presetsKey)), "[]");
  EXPECT_EQ(changes, 2);

  // A fresh store over the same domain reads back what the first one wrote.
  ShortcutRemapStore reread(defaults);
  EXPECT_EQ(reread.customOutputs(), store.customOutputs());
  EXPECT_TRUE(reread.presets().empty());
}

TEST(ShortcutRemapStore, UnusableStoredValuesReadAsEmptyAndStay) {
  // A string rather than data, an integer, a dictionary, a key code above 16 bits, truncated JSON,
  // leading bytes that are not UTF-8, and an embedded NUL.
  const platform::PlistValue unusable[] = {
      platform::PlistValue(R"({"copy":{"keyCode":8,"modifiers":["leftCommand"]}})"),  // text, not data
      platform::PlistValue(std::int64_t{8}),
      platform::PlistValue(platform::PlistValue::Dictionary{}),
      data(R"({"copy":{"keyCode":70000,"modifiers":["leftCommand"]}})"),
      data(R"({"copy":{"keyCode":8,"modifiers":["leftComm)"),
      data("\xff\xfe{}"),
      data(std::string("{\0}", 3)),
  };
  for (const platform::PlistValue& value : unusable) {
    auto defaults = platform::DefaultsDomain::ephemeral("remaps");
    ASSERT_TRUE(defaults->set(ShortcutRemapStore::customOutputsKey, value));
    ASSERT_TRUE(defaults->set(ShortcutRemapStore::presetsKey, value));
    const ShortcutRemapStore store(defaults);
    EXPECT_TRUE(store.customOutputs().empty());
    EXPECT_TRUE(store.presets().empty());
    // Reading an unusable value leaves it stored as it was, not cleared.
    EXPECT_EQ(defaults->object(ShortcutRemapStore::customOutputsKey), value);
  }
  EXPECT_TRUE(ShortcutRemapStore::ephemeral()->customOutputs().empty());
}
