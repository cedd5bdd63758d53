/*
 * Tests ConfigCoding, which encodes a Config to JSON text and decodes it back. It checks round
 * trips of random configs and the exact written form. It checks how rules are read, including
 * defaults, nulls, ignored keys and repeated modifiers. It checks the path and problem reported by
 * DecodingError, the schema version probe, and that garbled input only ever throws DecodingError.
 * Helpers build rules, random configs and single-rule documents, and they pull the error out of a
 * failed decode.
 */
#include <gtest/gtest.h>

#include <random>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Config/ConfigCoding.h"

using namespace pommelbox;
using MK = ModifierKey;
using nlohmann::json;

namespace {

// A modifier-tap rule that toggles between two fixed input sources; switchOnPress defaults to
// true.
Rule tapRule(std::string id, MK key, bool switchOnPress = true) {
  return Rule{std::move(id), true, Trigger::modifierTap(key),
              Action::toggle({"com.apple.keylayout.ABC", "ABC"}, {"com.apple.inputmethod.Korean.2SetKorean", "2-Set"}),
              switchOnPress};
}

std::string randomText(std::mt19937& rng) {
  // The pieces include quotes, backslashes, control characters and multi-byte UTF-8, so encoding
  // must escape them and decoding must restore them.
  static const std::vector<std::string> pieces{"a", "Z", "0", " ", "/", "\\", "\"", "\n", "한", "ñ", "😀", "\t", "."};
  std::string s;
  const int n = std::uniform_int_distribution<int>(0, 8)(rng);
  for (int i = 0; i < n; ++i) s += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
  return s;
}

Config randomConfig(std::mt19937& rng) {
  Config c;
  // Versions from -3 to 5 show that neither encode nor decode checks the version.
  c.schemaVersion = std::uniform_int_distribution<std::int64_t>(-3, 5)(rng);
  const int n = std::uniform_int_distribution<int>(0, 6)(rng);
  for (int i = 0; i < n; ++i) {
    // Draws from the first eight entries of allModifierKeys.
    Trigger t = Trigger::modifierTap(allModifierKeys[std::uniform_int_distribution<std::size_t>(0, 7)(rng)]);
    if (rng() % 2) {
      // Any 16-bit key code and any 8-bit modifier mask.
      ShortcutKey k{static_cast<std::uint16_t>(rng() % 65536), ModifierSet::fromBits(static_cast<std::uint8_t>(rng()))};
      t = Trigger::shortcut(k);
    }
    // Ids may be empty or repeated, since decode does not reject duplicates.
    c.rules.push_back(Rule{randomText(rng), rng() % 2 == 0, t,
                           Action::toggle({randomText(rng), randomText(rng)}, {randomText(rng), randomText(rng)}),
                           rng() % 2 == 0});
  }
  return c;
}

// The keys of every object in the order they appear in the text.
void expectSortedKeys(const nlohmann::ordered_json& j) {
  // ordered_json keeps keys in text order, so this checks the order encode wrote. The strict
  // comparison also rejects a repeated key.
  if (j.is_object()) {
    std::string previous;
    for (auto it = j.begin(); it != j.end(); ++it) {
      EXPECT_LT(previous, it.key());
      previous = it.key();
      expectSortedKeys(*it);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) expectSortedKeys(e);
  }
}

// The field the error is attached to, then its description.
std::pair<std::string, std::string> errorOf(const std::string& text) {
  try {
    ConfigCoding::decode(text);
  } catch (const ConfigCoding::DecodingError& e) {
    return {e.path(), e.problem()};
  }
  // The marker makes a decode that should have failed show up plainly in the comparison.
  return {"<decoded>", ""};
}

std::string configWithTrigger(const std::string& trigger) {
  // A complete one-rule document in which only the trigger's JSON varies.
  return R"({"schemaVersion":2,"rules":[{"id":"r","enabled":true,"trigger":)" + trigger +
         R"(,"action":{"type":"toggle_input_source","sourceA":{"sourceId":"a","displayName":"A"},)"
         R"("sourceB":{"sourceId":"b","displayName":"B"}}}]})";
}

}  // namespace

TEST(ConfigCoding, RandomConfigurationsRoundTrip) {
  // A fixed seed keeps the 500 configs the same on every run.
  std::mt19937 rng(20261212);
  for (int i = 0; i < 500; ++i) {
    const Config c = randomConfig(rng);
    const std::string text = ConfigCoding::encode(c);
    ASSERT_EQ(ConfigCoding::decode(text), c) << text;
    // The written text itself, read in file order, has sorted keys.
    expectSortedKeys(nlohmann::ordered_json::parse(text));
    const json parsed = json::parse(text);
    for (std::size_t r = 0; r < c.rules.size(); ++r) {
      const json& rule = parsed["rules"][r];
      // switchOnPress is written only when false; a missing value reads back as true.
      EXPECT_EQ(rule.contains("switchOnPress"), !c.rules[r].switchOnPress);
      if (!c.rules[r].switchOnPress) {
        EXPECT_EQ(rule["switchOnPress"], false);
      }
    }
  }
}

TEST(ConfigCoding, WrittenFormOfOneRule) {
  Config c{2, {tapRule("R1", MK::rightCommand, false)}};
  c.rules.push_back(
      Rule{"R2", false, Trigger::shortcut({49, {MK::rightShift, MK::leftCommand}}), c.rules[0].action, true});
  // Keys are sorted at every level, indented by two spaces, with a closing newline. Modifiers are
  // written in sorted name order, though given as rightShift then leftCommand. Only R1, whose
  // switchOnPress is false, carries that key.
  const std::string expected = R"({
  "rules": [
    {
      "action": {
        "sourceA": {
          "displayName": "ABC",
          "sourceId": "com.apple.keylayout.ABC"
        },
        "sourceB": {
          "displayName": "2-Set",
          "sourceId": "com.apple.inputmethod.Korean.2SetKorean"
        },
        "type": "toggle_input_source"
      },
      "enabled": true,
      "id": "R1",
      "switchOnPress": false,
      "trigger": {
        "key": "rightCommand",
        "type": "modifier_tap"
      }
    },
    {
      "action": {
        "sourceA": {
          "displayName": "ABC",
          "sourceId": "com.apple.keylayout.ABC"
        },
        "sourceB": {
          "displayName": "2-Set",
          "sourceId": "com.apple.inputmethod.Korean.2SetKorean"
        },
        "type": "toggle_input_source"
      },
      "enabled": false,
      "id": "R2",
      "trigger": {
        "keyCode": 49,
        "modifiers": [
          "leftCommand",
          "rightShift"
        ],
        "type": "shortcut"
      }
    }
  ],
  "schemaVersion": 2
}
)";
  EXPECT_EQ(ConfigCoding::encode(c), expected);
}

TEST(ConfigCoding, ReadingRules) {
  // Missing switchOnPress reads true; extra keys of a modifier tap vanish.
  const Config c = ConfigCoding::decode(
      configWithTrigger(R"({"type":"modifier_tap","key":"leftOption","keyCode":3,"modifiers":["x"]})"));
  ASSERT_EQ(c.rules.size(), 1u);
  EXPECT_TRUE(c.rules[0].switchOnPress);
  EXPECT_TRUE(c.rules[0].usesPressMode());
  // keyCode and modifiers mean nothing to a modifier tap; they are dropped and never written
  // again.
  EXPECT_EQ(c.rules[0].trigger, Trigger::modifierTap(MK::leftOption));
  EXPECT_EQ(ConfigCoding::encode(c).find("keyCode"), std::string::npos);
  EXPECT_EQ(ConfigCoding::encode(c).find("switchOnPress"), std::string::npos);
  // A null stands for a missing value.
  const Config n = ConfigCoding::decode(
      R"({"schemaVersion":2,"rules":[{"id":"r","enabled":true,"trigger":{"type":"modifier_tap","key":"leftOption"},)"
      R"("switchOnPress":null,"action":{"type":"toggle_input_source","sourceA":{"sourceId":"a","displayName":"A"},)"
      R"("sourceB":{"sourceId":"b","displayName":"B"}}}]})");
  ASSERT_EQ(n.rules.size(), 1u);
  EXPECT_TRUE(n.rules[0].switchOnPress);

  const Config s = ConfigCoding::decode(configWithTrigger(
      R"({"type":"shortcut","keyCode":65535,"modifiers":["rightShift","leftCommand","rightShift"]})"));
  // The repeated rightShift collapses, and 65535, the largest 16-bit code, is accepted.
  EXPECT_EQ(s.rules[0].trigger, Trigger::shortcut({65535, {MK::leftCommand, MK::rightShift}}));
  EXPECT_FALSE(s.rules[0].usesPressMode());
  EXPECT_EQ(
      ConfigCoding::decode(configWithTrigger(R"({"type":"shortcut","keyCode":0,"modifiers":[]})")).rules[0].trigger,
      Trigger::shortcut({0, {}}));

  // Neither the version nor duplicates are checked here.
  const Config v = ConfigCoding::decode(R"({"schemaVersion":7,"rules":[]})");
  EXPECT_EQ(v.schemaVersion, 7);
  // Surrounding whitespace and unknown top-level keys are ignored; version 1 with no rules equals
  // Config::empty().
  EXPECT_EQ(ConfigCoding::decode(R"( {"rules":[], "schemaVersion":1, "other":[1,2]} )"), Config::empty());
  // Escapes either way decode the same.
  const std::string escaped = configWithTrigger(R"({"type":"modifier_tap","key":"leftOption"})");
  std::string withSolidus = escaped;
  withSolidus.replace(withSolidus.find("\"A\""), 3, R"("A\/\u0041")");
  EXPECT_EQ(ConfigCoding::decode(withSolidus).rules[0].action.sourceA.displayName, "A/A");
}

TEST(ConfigCoding, UndecodableForms) {
  using Error = std::pair<std::string, std::string>;
  // Key names are case-sensitive, and a bad modifier is reported against the whole modifiers
  // array.
  EXPECT_EQ(errorOf(configWithTrigger(R"({"type":"modifier_tap","key":"fn"})")),
            Error("rules[0].trigger.key", "unknown modifier key: fn"));
  EXPECT_EQ(errorOf(configWithTrigger(R"({"type":"modifier_tap","key":"LeftShift"})")),
            Error("rules[0].trigger.key", "unknown modifier key: LeftShift"));
  EXPECT_EQ(errorOf(configWithTrigger(R"({"type":"shortcut","keyCode":1,"modifiers":["leftShift","Fn"]})")),
            Error("rules[0].trigger.modifiers", "unknown modifier key: Fn"));

  // Every entry must throw. They cover missing members, wrong types, out-of-range values (65536,
  // -1, a version too large for a signed 64-bit integer), fractions, unknown type names, a missing
  // displayName, and a non-boolean enabled or switchOnPress.
  const std::string bad[] = {
      "",
      "not json",
      "{}",
      "[]",
      R"({"schemaVersion":2})",
      R"({"rules":[]})",
      R"({"schemaVersion":"2","rules":[]})",
      R"({"schemaVersion":2.5,"rules":[]})",
      R"({"schemaVersion":18446744073709551615,"rules":[]})",
      R"({"schemaVersion":2,"rules":{}})",
      R"({"schemaVersion":2,"rules":[1]})",
      configWithTrigger(R"({"type":"double_tap","key":"leftOption"})"),
      configWithTrigger(R"({"type":"modifier_tap"})"),
      configWithTrigger(R"({"type":"shortcut","keyCode":65536,"modifiers":[]})"),
      configWithTrigger(R"({"type":"shortcut","keyCode":-1,"modifiers":[]})"),
      configWithTrigger(R"({"type":"shortcut","keyCode":"49","modifiers":[]})"),
      configWithTrigger(R"({"type":"shortcut","keyCode":49.5,"modifiers":[]})"),
      configWithTrigger(R"({"type":"shortcut","keyCode":49})"),
      configWithTrigger(R"({"type":"shortcut","keyCode":49,"modifiers":"leftShift"})"),
      configWithTrigger(R"("modifier_tap")"),
      // Parenthesised: each is one document written over three lines, not three rows.
      (R"({"schemaVersion":2,"rules":[{"id":"r","enabled":1,"trigger":{"type":"modifier_tap","key":"leftOption"},)"
       R"("action":{"type":"toggle_input_source","sourceA":{"sourceId":"a","displayName":"A"},)"
       R"("sourceB":{"sourceId":"b","displayName":"B"}}}]})"),
      (R"({"schemaVersion":2,"rules":[{"id":"r","enabled":true,"trigger":{"type":"modifier_tap","key":"leftOption"},)"
       R"("action":{"type":"select_input_source","sourceA":{"sourceId":"a","displayName":"A"},)"
       R"("sourceB":{"sourceId":"b","displayName":"B"}}}]})"),
      (R"({"schemaVersion":2,"rules":[{"id":"r","enabled":true,"trigger":{"type":"modifier_tap","key":"leftOption"},)"
       R"("action":{"type":"toggle_input_source","sourceA":{"sourceId":"a"},)"
       R"("sourceB":{"sourceId":"b","displayName":"B"}}}]})"),
      (R"({"schemaVersion":2,"rules":[{"id":"r","enabled":true,"trigger":{"type":"modifier_tap","key":"leftOption"},)"
       R"("switchOnPress":"no","action":{"type":"toggle_input_source","sourceA":{"sourceId":"a","displayName":"A"},)"
       R"("sourceB":{"sourceId":"b","displayName":"B"}}}]})"),
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ConfigCoding::decode(text), ConfigCoding::DecodingError);
  }
}

TEST(ConfigCoding, SchemaVersionProbe) {
  // The probe reads only an integer schemaVersion from an object and ignores everything else. A
  // string, a non-object or unparsable text gives none.
  EXPECT_EQ(ConfigCoding::probeSchemaVersion(R"({"schemaVersion":3,"rules":"garbage"})"), 3);
  EXPECT_EQ(ConfigCoding::probeSchemaVersion(R"({"schemaVersion":-4})"), -4);
  EXPECT_EQ(ConfigCoding::probeSchemaVersion(R"({"schemaVersion":"3"})"), std::nullopt);
  EXPECT_EQ(ConfigCoding::probeSchemaVersion(R"([3])"), std::nullopt);
  EXPECT_EQ(ConfigCoding::probeSchemaVersion(R"({"schemaVersion":3,)"), std::nullopt);
}

TEST(ConfigCoding, GarbledAndRandomInputNeverCrash) {
  std::mt19937 rng(7);
  const std::string valid = ConfigCoding::encode(randomConfig(rng));
  // Beyond JSON punctuation, the alphabet holds bytes that are not valid UTF-8 on their own.
  const std::string alphabet = "{}[]\":,0123456789-+.eE truefalsnul\\u\n\x01\xff\xc3";
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    switch (i % 4) {
      case 0:  // truncated
        // The +1 lets the cut keep the whole text; zero leaves it empty.
        text = valid.substr(0, rng() % (valid.size() + 1));
        break;
      case 1: {  // bytes flipped
        text = valid;
        // The encoded text always has at least its braces, so the modulo never divides by zero.
        for (int k = 0; k < 3; ++k) text[rng() % text.size()] = static_cast<char>(rng());
        break;
      }
      case 2:  // random from a JSON-ish alphabet
        for (std::size_t k = rng() % 200; k > 0; --k) text += alphabet[rng() % alphabet.size()];
        break;
      default:  // deep nesting
        // Up to 19999 unclosed brackets test how the decoder handles depth.
        text = std::string(rng() % 20000, '[');
        break;
    }
    try {
      ConfigCoding::decode(text);
    } catch (const ConfigCoding::DecodingError&) {}
    (void)ConfigCoding::probeSchemaVersion(text);
  }
}
