// A romaji word typed in the input method is replayed into the Japanese
// input source: the input method gives up the word (erasing what a client
// kept of it), and 0.15 s later its keys are typed again there, with a
// watcher that brings the user back afterwards.

#include <gtest/gtest.h>

#include "InputControllerFixture.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventSystemControl.h"

namespace ime_test {
namespace {

constexpr const char* romaji = "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese";
constexpr const char* ownSource = "net.pommelfield.pommelbox.inputmethod.Korean";
constexpr pid_t editor = 4242;
const std::string word = "arigatou";

class Replay : public InputControllerFixture {
 protected:
  Replay() {
    auto& sources = controlOf(*services.inputSources());
    sources.installKeyboard(romaji, "Romaji", platform::InputSourceRegistry::typeKeyboardInputMode, {"ja"});
    sources.installKeyboard(ownSource, "Pommelbox", platform::InputSourceRegistry::typeKeyboardInputMethod, {"ko"});
    sources.userSelect(ownSource);
    // The editor in front, its field focused; the romaji source types letters.
    auto& accessibility = controlOf(*services.accessibility());
    accessibility.addApplication(editor)->setFocusedElement(field);
    accessibility.setKeyTranslator(romaji, platform::usLayoutTyping);
    controlOf(*services.workspace()).setFrontmostApplication(platform::RunningApplication{.processIdentifier = editor});

    setDefault("imePrimaryLayout", "dubeolsik");
    controller = newController();
    controller->activateServer(client);
  }

  void run(double seconds) { services.mainRunLoop().runUntil(clock.now() + seconds); }
  int delivered(std::uint16_t keyCode) {
    int count = 0;
    for (const auto& e : controlOf(*services.eventSystem()).delivered()) {
      if (e.type() == platform::EventType::keyDown &&
          e.integerField(platform::EventField::keyboardKeycode) == keyCode) {
        ++count;
      }
    }
    return count;
  }
  int letterKeysDelivered() { return delivered(usKeyCode('a')) + delivered(usKeyCode('r')); }
};

TEST_F(Replay, TheResolverSendsTheWordToTheRomajiSource) {
  ASSERT_TRUE(controller->resolver());
  EXPECT_EQ(controller->resolver()->resolve(word, IMELanguage::korean),
            pommelbox::IMEWordDecision::replay(romaji, word));
}

TEST_F(Replay, WhatAClientKeptOfTheWordIsErasedAndTheKeysReplayedLater) {
  for (const bool keeps : {true, false}) {
    field->setText("");
    field->setKeepsClearedMarkedText(keeps);
    controlOf(*services.inputSources()).userSelect(ownSource);
    const int deletesBefore = delivered(deleteKey);
    const int lettersBefore = letterKeysDelivered();

    type(word);
    const std::string marked = field->markedText();
    EXPECT_TRUE(space()) << "Space is consumed";
    const auto shownCount = static_cast<int>(platform::unicode::graphemeCount(marked));
    EXPECT_EQ(delivered(deleteKey) - deletesBefore, keeps ? shownCount : 0);
    EXPECT_EQ(field->text(), "");

    run(0.14);
    EXPECT_EQ(letterKeysDelivered(), lettersBefore) << "nothing before 0.15 s";
    run(0.02);
    EXPECT_EQ(controlOf(*services.inputSources()).currentID(), romaji);
    EXPECT_EQ(field->text(), word);
    EXPECT_TRUE(returnWatcher->isWatching());
    returnWatcher->stop();
  }
}

TEST_F(Replay, WithoutAccessibilityTheKeysStayAndThePromptComesOnce) {
  controlOf(*services.accessibility()).revoke();
  for (int i = 0; i < 2; ++i) {
    field->setText("");
    type(word);
    EXPECT_FALSE(space());  // the application types the space
    EXPECT_EQ(field->text(), word + " ");
    EXPECT_EQ(controlOf(*services.accessibility()).promptsShown(), 1);
  }
  run(1.0);
  EXPECT_EQ(controlOf(*services.inputSources()).currentID(), ownSource);
  EXPECT_EQ(delivered(deleteKey), 0);
}

TEST_F(Replay, AWordWhoseSwitchIsNeverSeenIsTypedBack) {
  controlOf(*services.inputSources()).setNeverConfirmed(romaji, true);
  type(word);
  EXPECT_TRUE(space());
  run(1.0);
  // Lost before: its marked text discarded and Space consumed. Now the keys
  // and a space come back, and nothing waits to return the user.
  EXPECT_EQ(field->text(), word + " ");
  EXPECT_FALSE(returnWatcher->isWatching());
  EXPECT_EQ(letterKeysDelivered(), 0);
}

TEST_F(Replay, AWordBegunBeforeTheTypeBackKeepsItsMarkedText) {
  controlOf(*services.inputSources()).setNeverConfirmed(romaji, true);
  type(word);
  space();
  type("gk");  // 하, while the replay waits
  run(1.0);
  EXPECT_EQ(shown(), word + " [하]");
}

TEST_F(Replay, AReplayThatCannotStartKeepsTheWord) {
  controlOf(*services.inputSources()).refuseSelect(romaji, -25);
  type(word);
  EXPECT_TRUE(space());
  run(0.2);
  EXPECT_EQ(field->text(), word + " ");
  EXPECT_FALSE(returnWatcher->isWatching());
}

TEST_F(Replay, WithoutListenAccessTheReturnIsAskedForOnce) {
  auto& events = controlOf(*services.eventSystem());
  events.setListenEventAccess(false);
  events.setGrantsOnRequest(false);
  for (int i = 0; i < 2; ++i) {
    controlOf(*services.inputSources()).userSelect(ownSource);
    field->setText("");
    type(word);
    EXPECT_TRUE(space());
    run(0.5);
    EXPECT_EQ(field->text(), word);  // the replay stands
    EXPECT_FALSE(returnWatcher->isWatching());
    EXPECT_EQ(events.listenAccessRequests(), 1);
  }
}

}  // namespace
}  // namespace ime_test
