#pragma once
// The simulated machine typo correction runs on: a composition root on
// virtual time with the input sources the tests switch between (ABC, US,
// Russian, 2-Set Korean, Sebeolsik 390, Japanese romaji; ABC current), and a
// way to read back what the program posted as one line of text.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"

namespace typo_test {

inline constexpr const char* abcID = "com.apple.keylayout.ABC";
inline constexpr const char* usID = "com.apple.keylayout.US";
inline constexpr const char* russianSourceID = "com.apple.keylayout.Russian";
inline constexpr const char* twoSetID = "com.apple.inputmethod.Korean.2SetKorean";
inline constexpr const char* sebeolsik390ID = "com.apple.inputmethod.Korean.390Sebulshik";
inline constexpr const char* romajiSourceID = "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese";

// The machine itself, for tests that build several.
struct TypoMachine {
  TypoMachine() {
    services.bindMainThread();
    using platform::InputSourceRegistry;
    auto& registry = controlOf(*services.inputSources());
    registry.installKeyboard(usID, "U.S.");
    registry.installKeyboard(russianSourceID, "Russian", InputSourceRegistry::typeKeyboardLayout, {"ru"});
    registry.installKeyboard(twoSetID, "2-Set Korean", InputSourceRegistry::typeKeyboardInputMode, {"ko"});
    registry.installKeyboard(sebeolsik390ID, "Sebeolsik 390", InputSourceRegistry::typeKeyboardInputMode, {"ko"});
    registry.installKeyboard(romajiSourceID, "Romaji", InputSourceRegistry::typeKeyboardInputMode, {"ja"});
  }

  // Lets the main loop run `seconds` of virtual time.
  void run(double seconds = 0.001) { services.mainRunLoop().runUntil(clock.now() + seconds); }
  std::optional<std::string> currentSource() { return controlOf(*services.inputSources()).currentID(); }
  void selectSource(const std::string& id) { controlOf(*services.inputSources()).userSelect(id); }

  // The replacer as the app makes it, over this machine.
  std::shared_ptr<pommelbox::LiveTypoReplacer> makeReplacer() {
    return pommelbox::LiveTypoReplacer::create({
        .events = services.eventSystem(),
        .accessibility = services.accessibility(),
        .sources = catalog,
        .workspace = services.workspace(),
        .defaults = services.standardDefaults(),
        .mainQueue = &services.mainQueue(),
        .clock = services.uptimeClock(),
    });
  }

  // The key presses the program posted since the last call, as one line:
  // "⌫" for Delete, "␣" for Space, "[text]" for a Unicode press, the letter
  // for a letter key, "#n" for any other key code. Every event must carry
  // the program's marker and be posted at the annotated session location.
  std::string posted() {
    std::string out;
    auto& events = controlOf(*services.eventSystem());
    const auto& all = events.posted();
    for (std::size_t i = seenPosts_; i < all.size(); ++i) {
      const auto& p = all[i];
      EXPECT_EQ(p.location, platform::TapLocation::annotatedSession);
      EXPECT_EQ(p.event.integerField(platform::EventField::eventSourceUserData), pommelbox::SyntheticEvents::marker());
      if (p.event.type() != platform::EventType::keyDown) continue;
      const auto key = p.event.integerField(platform::EventField::keyboardKeycode);
      if (!p.event.unicodeString().empty()) {
        out += "[" + platform::unicode::fromUtf16(p.event.unicodeString()) + "]";
      } else if (key == 51) {
        out += "⌫";
      } else if (key == 49) {
        out += "␣";
      } else if (const char letter = letterOf(key)) {
        out += letter;
      } else {
        out += "#" + std::to_string(key);
      }
    }
    seenPosts_ = all.size();
    return out;
  }

  platform::ManualClock clock{500.0};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  std::shared_ptr<pommelbox::InputSourceCatalog> catalog =
      std::make_shared<pommelbox::InputSourceCatalog>(services.inputSources());

  static char letterOf(std::int64_t key) {
    static const std::map<std::int64_t, char> letters{
        {0, 'a'},  {1, 's'},  {2, 'd'},  {3, 'f'},  {4, 'h'},  {5, 'g'},  {6, 'z'},  {7, 'x'},  {8, 'c'},
        {9, 'v'},  {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'}, {17, 't'}, {31, 'o'},
        {32, 'u'}, {34, 'i'}, {35, 'p'}, {37, 'l'}, {38, 'j'}, {40, 'k'}, {45, 'n'}, {46, 'm'}};
    const auto it = letters.find(key);
    return it == letters.end() ? 0 : it->second;
  }
  std::size_t seenPosts_ = 0;
};

class TypoDesktop : public ::testing::Test, public TypoMachine {};

}  // namespace typo_test
