// The app's commands and state requests, the language toggle, rebuilding
// layouts between words, and the input method's menu.

#include "PommelboxIME/PommelboxInputMethod.h"

#include "InputControllerFixture.h"

namespace ime_test {
namespace {

using Command = pommelbox::PommelIMEBridge::Command;
using pommelbox::PommelboxInputController;
namespace KoreanLayoutCatalog = pommelbox::KoreanLayoutCatalog;

constexpr const char* abc = "com.apple.keylayout.ABC";
constexpr const char* us = "com.apple.keylayout.US";
constexpr const char* japanese = "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese";
const std::string dubeolsikID(KoreanLayoutCatalog::dubeolsikID);
const std::string sebeolsik390ID(KoreanLayoutCatalog::sebeolsik390ID);

class InputMethodState : public InputControllerFixture {
 protected:
  void install(const std::string& id, const std::string& name) {
    controlOf(*services.inputSources()).installKeyboard(id, name, platform::InputSourceRegistry::typeKeyboardInputMode);
  }
  // The menu as rows: "title" with "✓" for a check, "-" for a separator.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& item : controller->menu().items) {
      out.push_back(item.isSeparator() ? "-" : item.title + (item.checked ? " ✓" : ""));
    }
    return out;
  }
  const platform::MenuItem& itemTitled(const platform::Menu& menu, const std::string& title) {
    for (const auto& item : menu.items) {
      if (item.title == title) return item;
    }
    throw std::invalid_argument("no item " + title);
  }
};

TEST_F(InputMethodState, CommandsAreStoredAndAnsweredWithOneBroadcast) {
  command({false, std::nullopt, std::nullopt});
  EXPECT_EQ(services.standardDefaults()->boolOnly("imeAutoConvert"), false);
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_FALSE(broadcasts[0].autoConvert);

  // The language flips, then the primary choice makes it korean: one broadcast.
  setDefault("imeLanguage", "english");
  command({std::nullopt, dubeolsikID, true});
  ASSERT_EQ(broadcasts.size(), 2u);
  EXPECT_EQ(broadcasts[1], (State{false, IMELanguage::korean, "dubeolsik"}));

  // What reads as no command is not answered.
  post(std::string(pommelbox::PommelIMEBridge::commandName), platform::PlistValue::Dictionary{{"autoConvert", "yes"}});
  post(std::string(pommelbox::PommelIMEBridge::commandName), std::nullopt);
  post(std::string(pommelbox::PommelIMEBridge::commandName), platform::PlistValue::Dictionary{});
  EXPECT_EQ(broadcasts.size(), 2u);
  // A toggle of false is a command: it changes nothing and is answered.
  command({std::nullopt, std::nullopt, false});
  EXPECT_EQ(broadcasts.size(), 3u);
  EXPECT_EQ(inputMethod->language(), IMELanguage::korean);
}

TEST_F(InputMethodState, AStateRequestIsAlwaysAnsweredWithTheFirstLayoutFilledIn) {
  post(std::string(pommelbox::PommelIMEBridge::stateRequestName));
  ASSERT_EQ(broadcasts.size(), 1u);
  // No client yet, nothing stored: the first of the default layouts.
  EXPECT_EQ(broadcasts[0], (State{true, IMELanguage::korean, "sebeolsik390"}));
  install(dubeolsikID, "2-Set Korean");
  post(std::string(pommelbox::PommelIMEBridge::stateRequestName), platform::PlistValue::Dictionary{{"any", 1}});
  EXPECT_EQ(broadcasts.back(), (State{true, IMELanguage::korean, "dubeolsik"}));
  setDefault("imePrimaryLayout", "sebeolsikFinal");
  inputMethod->broadcastState();
  EXPECT_EQ(broadcasts.back().koreanLayout, "sebeolsikFinal");
}

TEST_F(InputMethodState, PrimarySourcesSetTheLayoutTheLanguageOrTheSystemsSource) {
  install(japanese, "Romaji");
  const struct {
    std::string id;
    std::optional<std::string> layout;
    IMELanguage language;
    std::optional<std::string> current;
  } cases[] = {
      {sebeolsik390ID, "sebeolsik390", IMELanguage::korean, abc},
      {us, "sebeolsik390", IMELanguage::english, abc},
      // Neither: the system selects it; the input method's own settings stay.
      {japanese, "sebeolsik390", IMELanguage::english, japanese},
      {"com.example.unknown", "sebeolsik390", IMELanguage::english, japanese},
  };
  std::uint64_t version = inputMethod->layoutsVersion();
  for (const auto& c : cases) {
    inputMethod->applyPrimary(c.id);
    EXPECT_EQ(inputMethod->primaryLayout(), c.layout) << c.id;
    EXPECT_EQ(inputMethod->language(), c.language) << c.id;
    EXPECT_EQ(controlOf(*services.inputSources()).currentID(), c.current) << c.id;
    EXPECT_EQ(inputMethod->layoutsVersion(), ++version) << c.id;
  }
  EXPECT_EQ(broadcasts.size(), std::size(cases));
}

TEST_F(InputMethodState, TogglingTheLanguageCommitsTheActiveWordInTheOldLanguage) {
  setDefault("imePrimaryLayout", "dubeolsik");
  controller = newController();
  controller->activateServer(client);
  type("gksrmf");
  command({std::nullopt, std::nullopt, true});
  EXPECT_EQ(shown(), "한글");
  EXPECT_EQ(inputMethod->language(), IMELanguage::english);
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_EQ(broadcasts[0].language, IMELanguage::english);

  // A deactivated controller is not the active one any more.
  type("gk");
  controller->deactivateServer(client);
  EXPECT_EQ(inputMethod->active(), nullptr);
  inputMethod->toggleLanguage();
  EXPECT_EQ(shown(), "한글[gk]");
}

TEST_F(InputMethodState, LayoutsAreRebuiltOnlyBetweenWords) {
  setDefault("imePrimaryLayout", "dubeolsik");
  controller = newController();
  controller->activateServer(client);
  type("gk");
  command({std::nullopt, sebeolsik390ID, std::nullopt});
  // The word in progress keeps its layouts.
  type("s");
  EXPECT_EQ(shown(), "[한]");
  space();
  EXPECT_EQ(pommelbox::KoreanIMEConfig::name(*controller->buffer().primaryLayout()), "dubeolsik");
  // The next word starts on the new primary layout.
  press('k');
  EXPECT_EQ(pommelbox::KoreanIMEConfig::name(*controller->buffer().primaryLayout()), "sebeolsik390");

  // Another controller catches up when it is activated.
  auto other = newController();
  command({std::nullopt, dubeolsikID, std::nullopt});
  other->activateServer(client);
  EXPECT_EQ(pommelbox::KoreanIMEConfig::name(*other->buffer().primaryLayout()), "dubeolsik");
}

TEST_F(InputMethodState, TheMenuOffersConversionAndThePreferredLayout) {
  install(dubeolsikID, "2-Set Korean");
  install(sebeolsik390ID, "390 Sebulshik");
  controlOf(*services.inputSources()).installKeyboard(us, "U.S.");
  install(japanese, "Romaji");
  install("net.pommelfield.pommelbox.inputmethod.Korean", "Pommelbox");
  setDefault("imePrimaryLayout", "sebeolsik390");
  controller = newController();
  controller->activateServer(client);

  const platform::Menu menu = controller->menu();
  EXPECT_EQ(menu.title, "포멜박스");
  // The input method's own source is never listed; language unset: the
  // primary layout carries the mark.
  EXPECT_EQ(rows(), (std::vector<std::string>{"자동 변환 ✓", "-", "우선 자판", "ABC", "2-Set Korean", "390 Sebulshik ✓",
                                              "U.S.", "Romaji"}));
  EXPECT_FALSE(menu.items[2].enabled);
  EXPECT_TRUE(menu.items[2].action.empty());
  EXPECT_EQ(itemTitled(menu, "Romaji").representedObject, platform::PlistValue(japanese));
  EXPECT_EQ(itemTitled(menu, "Romaji").action, PommelboxInputController::selectPrimaryAction);

  // English: only the first English layout of the system's order is checked.
  setDefault("imeLanguage", "english");
  EXPECT_EQ(rows(), (std::vector<std::string>{"자동 변환 ✓", "-", "우선 자판", "ABC ✓", "2-Set Korean", "390 Sebulshik",
                                              "U.S.", "Romaji"}));
  // Any other text is korean.
  setDefault("imeLanguage", "English");
  EXPECT_EQ(rows()[5], "390 Sebulshik ✓");
}

TEST_F(InputMethodState, MenuChoicesActAndBroadcast) {
  install(dubeolsikID, "2-Set Korean");
  install(japanese, "Romaji");
  controller = newController();
  controller->activateServer(client);
  platform::Menu menu = controller->menu();

  controller->performMenuAction(itemTitled(menu, "자동 변환"));
  EXPECT_FALSE(inputMethod->autoConvert());
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_FALSE(broadcasts[0].autoConvert);
  EXPECT_EQ(controller->menu().items[0].checked, false);

  controller->performMenuAction(itemTitled(menu, "ABC"));
  EXPECT_EQ(inputMethod->language(), IMELanguage::english);
  EXPECT_EQ(broadcasts.size(), 2u);

  // A Japanese source is selected; language and layout stay.
  controller->performMenuAction(itemTitled(menu, "Romaji"));
  EXPECT_EQ(controlOf(*services.inputSources()).currentID(), japanese);
  EXPECT_EQ(inputMethod->language(), IMELanguage::english);
  EXPECT_EQ(inputMethod->primaryLayout(), std::nullopt);

  // Items that lead nowhere do nothing.
  controller->selectPrimary(nullptr);
  platform::MenuItem numbered = itemTitled(menu, "2-Set Korean");
  numbered.representedObject = platform::PlistValue(7);
  controller->selectPrimary(&numbered);
  numbered.representedObject.reset();
  controller->selectPrimary(&numbered);
  controller->performMenuAction(platform::MenuItem{.title = "x", .action = "deleteEverything:"});
  EXPECT_EQ(broadcasts.size(), 3u);
}

}  // namespace
}  // namespace ime_test
