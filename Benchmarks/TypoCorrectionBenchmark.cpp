// The per-key cost of live typo correction: each key event goes through the
// correction tap's callback into TypoCorrector::handle, as the event system
// delivers it, while someone types sentences on ABC (English words and words
// typed on the wrong layout) and on 2-Set Korean (Korean words and English
// typed on the Korean layout). Word ends are included: the deferred check
// runs at once against a stubbed screen read, and the replacer does
// nothing. Reports the mean time per key, per character key and per word
// end, and heap allocations per character key in steady state (the target
// is none) and per word end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Support/AllocationCounter.h"

#include "../Tests/Support/HangulTyping.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/AppKit/SpellChecker.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/MappedLanguage.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/Typo/TypoKeyMapper.h"
#include "PommelboxCore/Typo/TypoReplacing.h"

using benchmark_support::allocations;
using namespace pommelbox;

namespace {

constexpr const char* abc = "com.apple.keylayout.ABC";
constexpr const char* twoSet = "com.apple.inputmethod.Korean.2SetKorean";

struct KeyPress {
  platform::Event event;
  bool characterKey;
};

struct NoReplacer final : TypoReplacing {
  using TypoReplacing::apply;
  bool apply(const TypoSession::Replacement&, ReplayFinished) override { return true; }
};

std::shared_ptr<const EnglishModel> model() {
  static const auto m = [] {
    auto checker = std::make_shared<platform::SpellChecker>(platform::SpellChecker::systemDictionaryFolder);
    std::shared_ptr<const EnglishModel> system = EnglishModel::systemModel(EnglishModel::systemWordListPath, checker);
    if (system) return system;
    // No word list on this machine: a small one keeps the benchmark running.
    return std::shared_ptr<const EnglishModel>(std::make_shared<EnglishModel>(
        std::vector<std::string>{"hello", "world", "keyboard", "typing", "the", "quick", "brown", "fox"},
        std::vector<std::string>(), nullptr));
  }();
  return m;
}

TypingLanguageList languages() {
  TypingLanguageList list{std::make_shared<KoreanLanguage>(KoreanLayoutList{DubeolsikLayout::shared()}),
                          std::make_shared<JapaneseLanguage>(std::string(JapaneseLanguage::romajiSourceID), 2)};
  list.push_back(std::make_shared<MappedLanguage>("ru", "com.apple.keylayout.Russian", MappedLanguages::russianTable(),
                                                  3, [](const std::string& w) { return w == "привет"; }));
  return list;
}

// The key events a person makes typing `keys` on the US positions (Space
// for ' '), with the characters they type on ABC, or without on 2-Set
// Korean (the benchmark does not need their Hangul).
std::vector<KeyPress> keyPresses(const std::vector<std::string>& words, bool latin, std::size_t count) {
  std::vector<KeyPress> out;
  while (out.size() < count) {
    for (const std::string& word : words) {
      for (const char c : word + " ") {
        std::uint16_t code = 49;
        std::uint64_t flags = 0;
        for (const auto& k : TypoKeyMapper::keys) {
          if (k.plain == c || k.shifted == c) {
            code = k.keyCode;
            flags = k.shifted == c && k.plain != c ? platform::keys::shiftFlag : 0;
            break;
          }
        }
        platform::Event event = platform::Event::keyboard(code, true, flags);
        event.setUnicodeString(latin || c == ' ' ? std::u16string(1, static_cast<char16_t>(c)) : u"ㅎ");
        out.push_back({std::move(event), c != ' '});
      }
    }
  }
  return out;
}

void runTyping(benchmark::State& state, const char* source, const std::vector<std::string>& words, bool latin) {
  platform::ManualClock clock(100);
  platform::RunLoop loop(clock);
  auto events = std::make_shared<platform::EventSystem>(loop);
  const std::string sourceID = source;
  auto corrector = TypoCorrector::create({
      .english = [] { return model(); },
      .replacer = std::make_shared<NoReplacer>(),
      .currentInputSourceID = [&sourceID] { return std::optional<std::string_view>(sourceID); },
      .textFocused = [] { return true; },
      .screenText =
          [](int) {
            return std::optional<ScreenSnippet>(ScreenSnippet{"some text dkssud ", false});
          },
      .schedule = [](std::function<void()> work) { work(); },
      .clock = clock.function(),
  });
  TypoCorrectionContext context;
  context.frontmostBundleID = "com.example.editor";
  context.languages = languages();
  context.exceptions = {"pommelbox", "hunspell"};
  context.koreanSpelling = true;
  corrector->setContext(context);
  TypoCorrectionTap tap(corrector, events, std::make_shared<platform::Accessibility>());

  std::vector<KeyPress> stream = keyPresses(words, latin, 20000);
  const auto feed = [&](KeyPress& k) {
    clock.advance(0.08);
    tap.receive(platform::EventType::keyDown, k.event);
  };
  for (KeyPress& k : stream) feed(k);  // warm up: sessions made, caches filled

  std::uint64_t characterKeys = 0, wordEnds = 0, characterAllocations = 0, wordEndAllocations = 0;
  double characterNanos = 0, wordEndNanos = 0;
  for (auto _ : state) {
    for (KeyPress& k : stream) {
      const std::uint64_t before = allocations.load(std::memory_order_relaxed);
      const auto start = std::chrono::steady_clock::now();
      feed(k);
      const double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      const std::uint64_t made = allocations.load(std::memory_order_relaxed) - before;
      if (k.characterKey) {
        ++characterKeys;
        characterNanos += nanos;
        characterAllocations += made;
      } else {
        ++wordEnds;
        wordEndNanos += nanos;
        wordEndAllocations += made;
      }
    }
  }
  const auto keys = static_cast<double>(stream.size()) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(keys));
  state.counters["ns/key"] = benchmark::Counter(keys, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns/char key"] = characterNanos / static_cast<double>(characterKeys);
  state.counters["ns/word end"] = wordEndNanos / static_cast<double>(wordEnds);
  state.counters["allocs/char key"] = static_cast<double>(characterAllocations) / static_cast<double>(characterKeys);
  state.counters["allocs/word end"] = static_cast<double>(wordEndAllocations) / static_cast<double>(wordEnds);
}

void BM_TypingOnABC(benchmark::State& state) {
  runTyping(state, abc,
            {"the", "quick", "dkssud", "brown", "fox", "ghbdtn", "keyboard", "gksrmf", "typing", "Hello", "world",
             "arigatou", "pommelbox", "rkskek", "a"},
            true);
}
BENCHMARK(BM_TypingOnABC)->Unit(benchmark::kMillisecond);

void BM_TypingOn2SetKorean(benchmark::State& state) {
  using testing_support::LayoutKind;
  using testing_support::typeHangul;
  runTyping(
      state, twoSet,
      {typeHangul("안녕하세요", LayoutKind::dubeolsik), "hello", typeHangul("한글", LayoutKind::dubeolsik), "keyboard",
       typeHangul("할수있어", LayoutKind::dubeolsik), "apirk", typeHangul("가나다", LayoutKind::dubeolsik)},
      false);
}
BENCHMARK(BM_TypingOn2SetKorean)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
