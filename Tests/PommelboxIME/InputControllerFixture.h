#pragma once
// One input method in the test's process, on virtual time: its shared
// object over a composition root with in-memory defaults, controllers made
// as the server would make them, and a simulated text field as the client.
// The app's side of the exchange is played by hand: commands go straight to
// the input method's observers, and its broadcasts are recorded.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IMETestSupport.h"
#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/Event.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/InputMethod/InputMethodServerControl.h"
#include "Platform/InputMethod/TextInputClient.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/KoreanIMEConfig.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"
#include "PommelboxCore/Typo/SourceReturnWatcher.h"
#include "PommelboxIME/EnglishModelBuild.h"
#include "PommelboxIME/PommelboxInputController.h"
#include "PommelboxIME/PommelboxInputMethod.h"

namespace ime_test {

using pommelbox::IMELanguage;
using State = pommelbox::PommelIMEBridge::State;

// Built once per test program: it reads a word list of 1,400 words.
inline std::shared_ptr<const pommelbox::EnglishModel> englishModel() {
  static const auto model = pommelbox::EnglishModel::systemModel(wordListPath(), nullptr);
  return model;
}

class InputControllerFixture : public ::testing::Test {
 protected:
  InputControllerFixture() {
    services.bindMainThread();
    inputMethod->startListening();
  }

  using ModelBuilder = std::function<std::shared_ptr<const pommelbox::EnglishModel>()>;
  // `buildModel`: how the English model is built on first use; the test
  // list's model (unless `withEnglishModel` is off) by default. `build`: a
  // build started in the background instead, as main starts one.
  std::shared_ptr<pommelbox::PommelboxInputMethod> makeInputMethod(
      ModelBuilder buildModel = {}, std::unique_ptr<pommelbox::EnglishModelBuild> build = nullptr) {
    if (!buildModel) buildModel = [this] { return withEnglishModel ? englishModel() : nullptr; };
    pommelbox::PommelboxInputMethod::Messenger messenger{
        [this](const std::string& name, const platform::PlistValue::Dictionary& userInfo) {
          if (name == pommelbox::PommelIMEBridge::stateName) {
            broadcasts.push_back(*State::from(userInfo));
          }
        },
        [this](const std::string& name, pommelbox::PommelboxInputMethod::Messenger::Handler handler) {
          observers[name].push_back(std::move(handler));
          return platform::Subscription();
        }};
    return std::make_shared<pommelbox::PommelboxInputMethod>(
        pommelbox::PommelboxInputMethod::Dependencies{.defaults = services.standardDefaults(),
                                                      .sources = catalog,
                                                      .accessibility = services.accessibility(),
                                                      .events = services.eventSystem(),
                                                      .mainQueue = &services.mainQueue(),
                                                      .englishModelBuild = std::move(build),
                                                      .englishModel = std::move(buildModel),
                                                      .spellChecker = nullptr,
                                                      .messenger = std::move(messenger),
                                                      .replayer = replayer,
                                                      .returnWatcher = returnWatcher});
  }

  // The app posts a notification to the input method.
  void post(const std::string& name, std::optional<platform::PlistValue::Dictionary> userInfo = std::nullopt) {
    for (const auto& handler : observers[name]) handler(userInfo);
  }
  void command(const pommelbox::PommelIMEBridge::Command& c) {
    post(std::string(pommelbox::PommelIMEBridge::commandName), c.userInfo());
  }

  // A key-down as the client's application sends it; a key the input
  // method lets pass reaches the application's field as usual.
  bool key(std::uint16_t keyCode, const std::string& characters, std::uint64_t flags = 0) {
    platform::Event event = platform::Event::keyboard(keyCode, true, flags);
    event.setUnicodeString(platform::unicode::toUtf16(characters));
    const bool consumed = controller->handleEvent(&event, client);
    if (!consumed) field->receive(event, nullptr);
    return consumed;
  }
  bool press(char c, std::uint64_t flags = 0) {
    const bool shifted = (flags & shift) != 0;
    const char typed = shifted && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return key(usKeyCode(c), std::string(1, typed), flags);
  }
  bool space(std::uint64_t flags = 0) { return key(spaceKey, " ", flags); }
  void type(const std::string& keys) {
    for (char c : keys) press(c);
  }
  // What the client shows: its text with the marked part in brackets.
  std::string shown() const {
    const auto marked = field->markedRange();
    if (!marked) return field->text();
    std::u16string units = platform::unicode::toUtf16(field->text());
    units.insert(static_cast<std::size_t>(marked->location + marked->length), u"]");
    units.insert(static_cast<std::size_t>(marked->location), u"[");
    return platform::unicode::fromUtf16(units);
  }

  void setDefault(const std::string& key, platform::PlistValue value) {
    ASSERT_TRUE(services.standardDefaults()->set(key, std::move(value)));
  }
  std::shared_ptr<pommelbox::PommelboxInputController> newController() {
    return std::make_shared<pommelbox::PommelboxInputController>(inputMethod);
  }

  platform::ManualClock clock{1000};
  platform::PlatformServices services{
      {.clock = &clock, .ephemeralDefaults = true, .defaultsName = std::string(pommelbox::PommelIMEBridge::bundleID)}};
  std::shared_ptr<pommelbox::InputSourceCatalog> catalog =
      std::make_shared<pommelbox::InputSourceCatalog>(services.inputSources());
  bool withEnglishModel = true;
  std::shared_ptr<pommelbox::LiveTypoReplacer> replayer =
      pommelbox::LiveTypoReplacer::create({.events = services.eventSystem(),
                                           .accessibility = services.accessibility(),
                                           .sources = catalog,
                                           .workspace = services.workspace(),
                                           .defaults = services.standardDefaults(),
                                           .mainQueue = &services.mainQueue(),
                                           .clock = services.uptimeClock()});
  std::shared_ptr<pommelbox::SourceReturnWatcher> returnWatcher = pommelbox::SourceReturnWatcher::create(
      {.events = services.eventSystem(), .sources = catalog, .mainQueue = &services.mainQueue()});
  std::map<std::string, std::vector<pommelbox::PommelboxInputMethod::Messenger::Handler>> observers;
  std::vector<State> broadcasts;
  std::shared_ptr<pommelbox::PommelboxInputMethod> inputMethod = makeInputMethod();
  std::shared_ptr<platform::SimulatedTextField> field = platform::SimulatedTextField::make();
  std::shared_ptr<platform::TextInputClient> client = platform::textInputClient(field);
  std::shared_ptr<pommelbox::PommelboxInputController> controller;
};

}  // namespace ime_test
