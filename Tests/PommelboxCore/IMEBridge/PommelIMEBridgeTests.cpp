/*
 * Tests the message and settings format shared through PommelIMEBridge. It fixes the notification
 * names and defaults keys, and checks the language text round trip, where only the exact "english"
 * reads as English. It also checks how State and Command convert to and from plist dictionaries,
 * including which malformed dictionaries are rejected and which bad fields are merely dropped. A
 * seeded random test checks these rules over thousands of dictionaries. The last test writes
 * commands into an ephemeral defaults domain and reads the resulting state back, starting from the
 * defaults used when nothing is stored.
 */
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"

using namespace pommelbox;

// MARK: Messages and shared settings

namespace {

using platform::PlistValue;
using State = PommelIMEBridge::State;
using Command = PommelIMEBridge::Command;

}  // namespace

// Pinned as literals, so that a renamed notification or defaults key fails here rather than
// silently changing what is sent or stored.
TEST(PommelIMEBridge, NamesAndKeys) {
  EXPECT_EQ(PommelIMEBridge::commandName, "net.pommelfield.pommelime.command");
  EXPECT_EQ(PommelIMEBridge::stateName, "net.pommelfield.pommelime.state");
  EXPECT_EQ(PommelIMEBridge::stateRequestName, "net.pommelfield.pommelime.stateRequest");
  EXPECT_EQ(PommelIMEBridge::autoConvertKey, "imeAutoConvert");
  EXPECT_EQ(PommelIMEBridge::languageKey, "imeLanguage");
  EXPECT_EQ(PommelIMEBridge::primaryLayoutKey, "imePrimaryLayout");
}

// languageOf is an exact, case-sensitive match; everything else, including no text at all, falls
// back to korean.
TEST(PommelIMEBridge, LanguagesAreStoredAsTheirNames) {
  EXPECT_STREQ(PommelIMEBridge::languageText(IMELanguage::english), "english");
  EXPECT_STREQ(PommelIMEBridge::languageText(IMELanguage::korean), "korean");
  for (const IMELanguage language : {IMELanguage::english, IMELanguage::korean}) {
    EXPECT_EQ(PommelIMEBridge::languageOf(PommelIMEBridge::languageText(language)), language);
  }
  // Only "english" itself is english.
  for (const std::optional<std::string>& text :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("English"),
        std::optional<std::string>("english "), std::optional<std::string>("ko")}) {
    EXPECT_EQ(PommelIMEBridge::languageOf(text), IMELanguage::korean) << text.value_or("(none)");
  }
}

// userInfo leaves out "koreanLayout" when the state has none, so the English state has only two
// entries.
TEST(PommelIMEBridge, StatesTravelAsDictionaries) {
  const State english{true, IMELanguage::english, std::nullopt};
  EXPECT_EQ(english.userInfo(), (PlistValue::Dictionary{{"autoConvert", true}, {"language", "english"}}));
  EXPECT_EQ(State::from(english.userInfo()), english);
  const State korean{false, IMELanguage::korean, "dubeolsik"};
  EXPECT_EQ(korean.userInfo(),
            (PlistValue::Dictionary{{"autoConvert", false}, {"language", "korean"}, {"koreanLayout", "dubeolsik"}}));
  EXPECT_EQ(State::from(korean.userInfo()), korean);

  // State::from rejects a missing dictionary, a missing key, a non-boolean autoConvert (the string
  // "true" and the integer 1 both fail) and a non-text language. Unknown language text becomes
  // korean, and a wrongly typed koreanLayout is dropped rather than failing the whole state.
  const struct {
    std::optional<PlistValue::Dictionary> userInfo;
    std::optional<State> state;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {PlistValue::Dictionary{}, std::nullopt},
      {PlistValue::Dictionary{{"autoConvert", "true"}, {"language", "english"}}, std::nullopt},
      {PlistValue::Dictionary{{"autoConvert", 1}, {"language", "english"}}, std::nullopt},
      {PlistValue::Dictionary{{"autoConvert", true}}, std::nullopt},
      {PlistValue::Dictionary{{"autoConvert", true}, {"language", 1}}, std::nullopt},
      {PlistValue::Dictionary{{"autoConvert", true}, {"language", "English"}}, State{true, IMELanguage::korean, {}}},
      {PlistValue::Dictionary{{"autoConvert", true}, {"language", "english"}, {"koreanLayout", 3}},
       State{true, IMELanguage::english, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(State::from(c.userInfo), c.state);
}

// An empty Command serialises to an empty dictionary, yet parsing an empty dictionary gives
// nullopt: a command needs at least one recognised, correctly typed field.
TEST(PommelIMEBridge, CommandsTravelAsDictionaries) {
  EXPECT_EQ(Command{}.userInfo(), PlistValue::Dictionary{});
  const Command full{false, "com.apple.keylayout.ABC", true};
  EXPECT_EQ(full.userInfo(),
            (PlistValue::Dictionary{
                {"autoConvert", false}, {"primarySourceID", "com.apple.keylayout.ABC"}, {"toggleLanguage", true}}));
  EXPECT_EQ(Command::from(full.userInfo()), full);

  // Wrongly typed fields are skipped rather than fatal: "autoConvert": "yes" alone gives nothing,
  // but with a valid toggleLanguage it yields a command carrying only the toggle. A valid false
  // toggle still counts as a field.
  const struct {
    std::optional<PlistValue::Dictionary> userInfo;
    std::optional<Command> command;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {PlistValue::Dictionary{}, std::nullopt},
      {PlistValue::Dictionary{{"toggleLanguage", false}}, Command{{}, {}, false}},
      {PlistValue::Dictionary{{"primarySourceID", 7}}, std::nullopt},
      {PlistValue::Dictionary{{"autoConvert", "yes"}}, std::nullopt},
      {PlistValue::Dictionary{{"autoConvert", "yes"}, {"toggleLanguage", true}}, Command{{}, {}, true}},
      {PlistValue::Dictionary{{"other", true}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Command::from(c.userInfo), c.command);
}

TEST(PommelIMEBridge, RandomDictionariesGiveOnlyTheDesignedResults) {
  // The fixed seed makes the 5000 dictionaries the same on every run, so a failure can be
  // reproduced.
  std::mt19937 rng(102);
  const std::vector<PlistValue> values{true,
                                       false,
                                       0,
                                       1,
                                       2.5,
                                       "english",
                                       "korean",
                                       "",
                                       "dubeolsik",
                                       PlistValue::Array{},
                                       PlistValue::Dictionary{},
                                       PlistValue::Data{1}};
  const std::vector<std::string> keys{"autoConvert",     "language",       "koreanLayout",
                                      "primarySourceID", "toggleLanguage", "x"};
  for (int i = 0; i < 5000; ++i) {
    PlistValue::Dictionary d;
    for (const auto& key : keys) {
      // Each key is present with even odds and gets one of the twelve values, which mix types so
      // that type checks are exercised.
      if (rng() % 2 == 0) d.emplace(key, values[rng() % values.size()]);
    }
    const auto state = State::from(d);
    // Expects a State exactly when autoConvert holds a boolean and language holds text; nothing
    // else in the dictionary matters.
    const bool stateFits = d.contains("autoConvert") && d.at("autoConvert").boolValue() && d.contains("language") &&
                           d.at("language").text() != nullptr;
    EXPECT_EQ(state.has_value(), stateFits);
    if (state) {
      // Any accepted state must survive a trip through its own dictionary unchanged.
      EXPECT_EQ(State::from(state->userInfo()), state);
    }
    const auto command = Command::from(d);
    if (command) {
      EXPECT_EQ(Command::from(command->userInfo()), command);
      // A command carries autoConvert only when the dictionary held a boolean there; other types
      // are dropped.
      EXPECT_EQ(command->autoConvert.has_value(), d.contains("autoConvert") && d.at("autoConvert").boolValue());
    }
  }
}

TEST(PommelIMEBridge, StoredSettingsReadAndWrite) {
  // With no domain, the state is the default (autoConvert on, Korean, no layout), and storing into
  // no domain does nothing.
  EXPECT_EQ(PommelIMEBridge::storedState(nullptr), (State{true, IMELanguage::korean, std::nullopt}));
  PommelIMEBridge::store(Command{false, "com.apple.keylayout.ABC", true}, nullptr);  // nothing to write to

  auto store = platform::DefaultsDomain::ephemeral();
  EXPECT_EQ(PommelIMEBridge::storedState(store.get()), (State{true, IMELanguage::korean, std::nullopt}));
  // A string "no" and an upper-case "ENGLISH" are not accepted, so the defaults still apply.
  ASSERT_TRUE(store->set("imeAutoConvert", "no"));
  ASSERT_TRUE(store->set("imeLanguage", "ENGLISH"));
  EXPECT_EQ(PommelIMEBridge::storedState(store.get()), (State{true, IMELanguage::korean, std::nullopt}));

  // The primary source id → the layout and language written.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases{
      {std::string(KoreanLayoutCatalog::dubeolsikID), "dubeolsik", "korean"},
      {"com.apple.keylayout.ABC", "-", "english"},
      {"com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese", "-", "-"},
      {"com.apple.keylayout.Russian", "-", "-"},
  };
  // Each case starts from an empty domain. A Korean layout ID writes both the layout name and
  // "korean", ABC writes only "english", and other sources write nothing. The key count confirms
  // that nothing else is written, not even for the toggle.
  for (const auto& [source, layout, language] : cases) {
    auto fresh = platform::DefaultsDomain::ephemeral();
    PommelIMEBridge::store(Command{std::nullopt, source, true}, fresh.get());
    EXPECT_EQ(fresh->string("imePrimaryLayout").value_or("-"), layout) << source;
    EXPECT_EQ(fresh->string("imeLanguage").value_or("-"), language) << source;
    EXPECT_EQ(fresh->keys().size(), (layout != "-") + (language != "-")) << source;
  }

  auto settings = platform::DefaultsDomain::ephemeral();
  // Storing the 390 ID with autoConvert off writes all three settings.
  PommelIMEBridge::store(Command{false, std::string(KoreanLayoutCatalog::sebeolsik390ID), std::nullopt},
                         settings.get());
  EXPECT_EQ(PommelIMEBridge::storedState(settings.get()), (State{false, IMELanguage::korean, "sebeolsik390"}));
  // A later non-Korean source switches the language to english but leaves the stored layout and
  // autoConvert alone.
  PommelIMEBridge::store(Command{std::nullopt, "com.apple.keylayout.US", std::nullopt}, settings.get());
  EXPECT_EQ(PommelIMEBridge::storedState(settings.get()), (State{false, IMELanguage::english, "sebeolsik390"}));
}
