// Typo correction as the app runs it: the correction tap, the corrector, the
// replacer and the input-source watcher wired over one simulated machine,
// with an editor in front whose focused text field types the key events
// that reach it. Hardware keys are typed; then the field is read.

#include <gtest/gtest.h>

#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/KeyCodes.h"
#include "PommelboxCore/Focus/FocusedElementReader.h"
#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/InputSources/EnabledSourceListing.h"
#include "PommelboxCore/System/SecureInput.h"
#include "PommelboxCore/Typo/InputSourceWatcher.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/LiveTypingFieldProbe.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"
#include "PommelboxCore/Typo/ScreenTextReading.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/Typo/TypoDesktop.h"
#include "PommelboxCore/Typo/TypoKeyMapper.h"
#include "PommelboxCore/Typo/WordModelFixture.h"
#include "Support/HangulTyping.h"

namespace pommelbox {
namespace {

using namespace typo_test;
using platform::KeyTyping;
using platform::SimulatedTextField;

constexpr const char* ownIMEID = "net.pommelfield.pommelbox.inputmethod.Korean";

// A Korean input method as the field sees it: each letter key recomposes
// the syllables of the keys typed since the last other key.
platform::KeyTranslator composingKeyboard(KoreanLayoutRef layout) {
  struct State {
    std::string keys;
    int shown = 0;
  };
  return [layout, state = std::make_shared<State>()](std::uint16_t keyCode,
                                                     std::uint64_t flags) -> std::optional<KeyTyping> {
    const auto typed = platform::usLayoutTyping(keyCode, flags);
    if (!typed || typed->text == " " || !layout->key(typed->text)) {
      *state = {};
      return typed;
    }
    state->keys += typed->text;
    const auto composed = HangulComposer::compose(state->keys, *layout);
    const int replacing = state->shown;
    state->shown = static_cast<int>(composed->units.size());
    return KeyTyping{composed->text(), replacing};
  };
}

// The machine with typo correction running, for tests that build several.
struct CorrectionWorld : TypoMachine {
  CorrectionWorld() {
    EXPECT_TRUE(spellModel()) << "no word list in " << dictionaryFolder();
    auto& workspace = controlOf(*services.workspace());
    editor = workspace.launch({.bundleIdentifier = "com.example.editor", .localizedName = "Editor"});
    workspace.setFrontmostApplication(editor);
    auto& ax = controlOf(*services.accessibility());
    ax.addApplication(editor.processIdentifier)->setFocusedElement(field);
    ax.setKeyTranslator(twoSetID, composingKeyboard(DubeolsikLayout::shared()));
    // The romaji input method shows the letters it will convert.
    ax.setKeyTranslator(romajiSourceID, platform::usLayoutTyping);

    replacer->setLastKeyAt([weak = std::weak_ptr<TypoCorrector>(corrector)] {
      const auto c = weak.lock();
      return c ? c->lastKeyAt() : 0.0;
    });
    corrector->setContext(context());
    EXPECT_TRUE(tap.start());
  }

  // What the typo settings would hand the corrector: the languages of the
  // enabled sources.
  TypoCorrectionContext context() {
    TypoCorrectionContext c;
    c.frontmostBundleID = editor.bundleIdentifier;
    c.languages = LanguageCatalog::enabledLanguages(CatalogSourceListing(catalog), spellChecker());
    return c;
  }

  // Types `keys` on the US positions, 0.05 s apart, with the characters a
  // plain layout gives them (none on an input method, whose keyboard the
  // field asks instead).
  void type(std::string_view keys) {
    const bool plainLayout = currentSource().value_or("").starts_with("com.apple.keylayout.");
    for (const char c : keys) {
      std::uint16_t code = 49;
      std::uint64_t flags = 0;
      for (const auto& k : TypoKeyMapper::keys) {
        if (k.plain == c || k.shifted == c) {
          code = k.keyCode;
          flags = k.plain == c ? 0 : platform::keys::shiftFlag;
          break;
        }
      }
      controlOf(*services.eventSystem())
          .keyDown(code, flags,
                   plainLayout ? std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(c))) : u"");
      controlOf(*services.eventSystem()).keyUp(code, flags);
      run(0.05);
    }
  }
  void typeHangul(std::string_view text) {
    type(testing_support::typeHangul(text, testing_support::LayoutKind::dubeolsik));
  }

  platform::RunningApplication editor;
  std::shared_ptr<SimulatedTextField> field = SimulatedTextField::make();
  std::shared_ptr<InputSourceWatcher> watcher = InputSourceWatcher::create(
      [this] { return catalog->currentID(); }, services.uptimeClock(), 1.0,
      InputSourceWatcher::Changes{services.inputSources()->notificationCenter(), services.mainQueue()});
  std::shared_ptr<LiveTypoReplacer> replacer = makeReplacer();
  std::shared_ptr<SystemSecureInput> secureInput = std::make_shared<SystemSecureInput>(services.eventSystem());
  std::shared_ptr<FocusedElementReader> focus =
      std::make_shared<FocusedElementReader>(services.workspace(), services.accessibility());
  std::shared_ptr<LiveTypingFieldProbe> probe = std::make_shared<LiveTypingFieldProbe>(focus);
  std::shared_ptr<LiveScreenTextReader> reader =
      std::make_shared<LiveScreenTextReader>(focus, services.accessibility());
  std::shared_ptr<TypoCorrector> corrector = TypoCorrector::create({
      .english = [] { return spellModel(); },
      .replacer = replacer,
      .secureInputEnabled = [s = secureInput] { return s->isEnabled(); },
      .currentInputSourceID =
          [w = watcher] {
            const auto& id = w->current();
            return id ? std::optional<std::string_view>(*id) : std::nullopt;
          },
      .textFocused = [p = probe] { return p->isTextEditingFocused(); },
      .screenText = [r = reader](int limit) { return r->textBeforeCaret(limit); },
      .schedule = TypoCorrector::defaultSchedule(services.mainQueue()),
      .clock = services.uptimeClock(),
  });
  TypoCorrectionTap tap{corrector, services.eventSystem(), services.accessibility()};
};

class TypoCorrectionEndToEnd : public ::testing::Test, public CorrectionWorld {};

TEST_F(TypoCorrectionEndToEnd, WordsTypedOnTheLatinLayoutBecomeWhatWasMeant) {
  type("dkssud");
  EXPECT_EQ(field->text(), "dkssud");
  type(" ");
  EXPECT_EQ(field->text(), "안녕 ");
  // 2-Set Korean 0.12 s after the replacement (0.04 s after the space).
  run(0.1);
  EXPECT_EQ(currentSource(), abcID);
  run(0.02);
  EXPECT_EQ(currentSource(), twoSetID);
  // The editor takes up the new input method: this program activates itself
  // and gives the front back.
  run(0.2);
  const auto self = services.workspace()->currentApplication().processIdentifier;
  EXPECT_EQ(controlOf(*services.workspace()).activations(),
            (std::vector<platform::Workspace::Control::Activation>{{self, {.ignoringOtherApps = true}},
                                                                   {editor.processIdentifier, {}}}));
  EXPECT_EQ(services.workspace()->frontmostApplication()->processIdentifier, editor.processIdentifier);

  field->setText("");
  selectSource(abcID);
  type("ghbdtn ");
  run(0.5);
  EXPECT_EQ(field->text(), "привет ");
  EXPECT_EQ(currentSource(), russianSourceID);
}

TEST_F(TypoCorrectionEndToEnd, ARomajiWordIsErasedThenReplayedOnceTheSwitchIsSeen) {
  controlOf(*services.inputSources()).setSwitchLatency(0.1);
  type("arigatou ");
  run(0.01);
  EXPECT_EQ(field->text(), "");  // erased before the select
  EXPECT_EQ(currentSource(), abcID);
  run(0.2);
  EXPECT_EQ(currentSource(), romajiSourceID);
  EXPECT_EQ(field->text(), "arigatou");  // replayed into the romaji input method
}

TEST_F(TypoCorrectionEndToEnd, WordsTypedOnTwoSetKoreanThatWereEnglishGoToABC) {
  selectSource(twoSetID);
  type("hello");
  EXPECT_EQ(field->text(), "ㅗ디ㅣㅐ");
  type(" ");
  run(0.2);
  EXPECT_EQ(field->text(), "hello ");
  EXPECT_EQ(currentSource(), abcID);

  // An English word and a Korean particle: the word on ABC, the particle
  // as Hangul, a space, and back to 2-Set Korean.
  field->setText("");
  selectSource(twoSetID);
  type("apirk");
  EXPECT_EQ(field->text(), "메ㅑ가");
  type(" ");
  run(0.01);
  EXPECT_EQ(field->text(), "api가 ");
  EXPECT_EQ(currentSource(), abcID);
  run(0.2);
  EXPECT_EQ(currentSource(), twoSetID);
}

TEST_F(TypoCorrectionEndToEnd, KoreanSpellingIsFixedWhenTurnedOn) {
  selectSource(twoSetID);
  typeHangul("할수있어 ");
  run(0.2);
  EXPECT_EQ(field->text(), "할수있어 ");

  auto c = context();
  c.koreanSpelling = true;
  corrector->setContext(c);
  field->setText("");
  typeHangul("할수있어 ");
  run(0.2);
  EXPECT_EQ(field->text(), "할 수 있어 ");
}

TEST_F(TypoCorrectionEndToEnd, NothingChangesWhereCorrectionMustNotAct) {
  struct Case {
    const char* name;
    std::function<void(CorrectionWorld&)> before;  // ahead of the word
    std::function<void(CorrectionWorld&)> after;   // right after its space
    std::string keys = "dkssud ";
  };
  const Case cases[] = {
      {"a password field", [](auto& t) { t.field->setAttribute("AXSubrole", platform::AXValue("AXSecureTextField")); },
       [](auto&) {}},
      {"an excluded application",
       [](auto& t) {
         auto c = t.context();
         c.excludedBundleIDs = {"com.example.editor"};
         t.corrector->setContext(c);
       },
       [](auto&) {}},
      {"secure input", [](auto& t) { controlOf(*t.services.eventSystem()).setSecureEventInput(true); }, [](auto&) {}},
      {"the own input method",
       [](auto& t) {
         controlOf(*t.services.inputSources())
             .installKeyboard(ownIMEID, "Pommelbox", platform::InputSourceRegistry::typeKeyboardInputMode, {"ko"});
         controlOf(*t.services.accessibility()).setKeyTranslator(ownIMEID, platform::usLayoutTyping);
         t.selectSource(ownIMEID);
       },
       [](auto&) {}},
      {"the Russian layout", [](auto& t) { t.selectSource(russianSourceID); }, [](auto&) {}},
      {"an exception in another case",
       [](auto& t) {
         auto c = t.context();
         c.exceptions = {"DKSSUD"};
         t.corrector->setContext(c);
       },
       [](auto&) {}},
      {"a field edited before the check", [](auto&) {}, [](auto& t) { t.field->insert("!"); }},
      {"a key within 0.04 s", [](auto&) {}, [](auto& t) { t.type("a"); }},
      {"a click within 0.04 s", [](auto&) {}, [](auto& t) { controlOf(*t.services.eventSystem()).mouseDown(); }},
  };
  for (const Case& c : cases) {
    CorrectionWorld world;
    c.before(world);
    const std::string keys = c.keys;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) world.type(keys.substr(i, 1));
    // The space, then at most 0.02 s before what comes after it.
    controlOf(*world.services.eventSystem()).keyDown(49, 0, u" ");
    world.run(0.02);
    c.after(world);
    const std::string shown = world.field->text();
    world.run(1);
    EXPECT_EQ(world.field->text(), shown) << c.name;
    EXPECT_NE(shown.find("dkssud"), std::string::npos) << c.name << ": " << shown;
  }
}

TEST_F(TypoCorrectionEndToEnd, AnUnconfirmedSwitchLeavesTheWordAndItsSpace) {
  controlOf(*services.inputSources()).setNeverConfirmed(romajiSourceID, true);
  type("arigatou ");
  run(0.1);
  EXPECT_EQ(field->text(), "");
  run(0.5);
  EXPECT_EQ(field->text(), "arigatou ");
}

TEST_F(TypoCorrectionEndToEnd, AKeyTypedDuringTheWaitStaysAndNothingElseIsErased) {
  selectSource(twoSetID);
  controlOf(*services.inputSources()).setSwitchLatency(0.3);
  type("hello ");
  run(0.05);  // the check is done; the switch to ABC is on its way
  EXPECT_EQ(field->text(), "ㅗ디ㅣㅐ ");
  type("k");
  run(0.6);
  EXPECT_EQ(currentSource(), abcID);
  EXPECT_EQ(field->text(), "ㅗ디ㅣㅐ ㅏ");
}

}  // namespace
}  // namespace pommelbox
