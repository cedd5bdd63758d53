// Latency of one word decision (typo decider) and one Space resolution (the
// input method's resolver), for words of 2 to 40 characters, in the worst
// case: every language enabled (Korean on three layouts, Japanese romaji,
// Russian), the spell checker on, and words that no language reads, so that
// every test and every split runs. Distinct words defeat the spell checker's
// cache. Reports mean time per word and the 50th/99th percentiles.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "../Tests/Support/HangulTyping.h"
#include "Platform/AppKit/SpellChecker.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/MappedLanguage.h"
#include "PommelboxCore/Typo/TypoDecider.h"

using namespace pommelbox;

namespace {

std::shared_ptr<platform::SpellChecker> systemSpellChecker() {
  static const auto checker = std::make_shared<platform::SpellChecker>(platform::SpellChecker::systemDictionaryFolder);
  return checker;
}

const KoreanLayoutList& layouts() {
  static const KoreanLayoutList list{Sebeolsik390Layout::shared(), DubeolsikLayout::shared(),
                                     SebeolsikFinalLayout::shared()};
  return list;
}

TypingLanguageList allLanguages() {
  TypingLanguageList languages{std::make_shared<KoreanLanguage>(layouts()),
                               std::make_shared<JapaneseLanguage>(std::string(JapaneseLanguage::romajiSourceID), 2)};
  if (auto russian = MappedLanguages::russian("com.apple.keylayout.Russian", systemSpellChecker()))
    languages.push_back(russian);
  return languages;
}

std::shared_ptr<const EnglishModel> model() {
  static const auto m = EnglishModel::systemModel(EnglishModel::systemWordListPath, systemSpellChecker());
  return m;
}

// Random lower-case words of the given length; a fresh batch per call.
std::vector<std::string> randomWords(std::size_t length, std::size_t count, std::mt19937& rng) {
  std::uniform_int_distribution<int> letter('a', 'z');
  std::vector<std::string> out(count);
  for (auto& w : out) {
    for (std::size_t i = 0; i < length; ++i) w.push_back(static_cast<char>(letter(rng)));
  }
  return out;
}

template <class Decide>
void measure(benchmark::State& state, Decide&& decide) {
  if (!model()) {
    state.SkipWithError("no word list");
    return;
  }
  const auto length = static_cast<std::size_t>(state.range(0));
  std::mt19937 rng(static_cast<unsigned>(length));
  std::vector<double> micros;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> words = randomWords(length, 200, rng);
    state.ResumeTiming();
    for (const std::string& w : words) {
      const auto start = std::chrono::steady_clock::now();
      decide(w);
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  state.SetItemsProcessed(static_cast<std::int64_t>(micros.size()));
  state.counters["p50us"] = micros[micros.size() / 2];
  state.counters["p99us"] = micros[micros.size() * 99 / 100];
  state.counters["maxus"] = micros.back();
}

void decide(benchmark::State& state) {
  const TypoDecider decider(model(), allLanguages(), TypoDecider::standardEnglishScoreFloor);
  measure(state, [&](const std::string& w) { benchmark::DoNotOptimize(decider.decideDetailed(w)); });
}

void resolveKorean(benchmark::State& state) {
  const IMEWordResolver resolver(TypoDecider(model(), allLanguages(), TypoDecider::standardEnglishScoreFloor),
                                 layouts());
  measure(state, [&](const std::string& w) { benchmark::DoNotOptimize(resolver.resolve(w, IMELanguage::korean)); });
}

void resolveEnglish(benchmark::State& state) {
  const IMEWordResolver resolver(TypoDecider(model(), allLanguages(), TypoDecider::standardEnglishScoreFloor),
                                 layouts());
  measure(state, [&](const std::string& w) { benchmark::DoNotOptimize(resolver.resolve(w, IMELanguage::english)); });
}

// Typical typing: the words of a Korean text typed on Dubeolsik and of an
// English text, each resolved in both modes, over and over (so the spell
// checker's cache is warm, as it is after a while of typing).
void resolveRealWords(benchmark::State& state) {
  if (!model()) {
    state.SkipWithError("no word list");
    return;
  }
  const IMEWordResolver resolver(TypoDecider(model(), allLanguages(), TypoDecider::standardEnglishScoreFloor),
                                 layouts());
  std::vector<std::string> words;
  auto addWords = [&](const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = std::min(text.find(' ', start), text.size());
      if (end > start) words.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  };
  addWords(
      testing_support::typeHangul("오늘 회의에서 새 기능의 일정과 테스트 계획을 정리했고 다음 주에 배포할 예정입니다 "
                                  "api를 바꾸면 문서도 같이 고쳐야 해서 시간이 조금 더 걸릴 것 같아요",
                                  testing_support::LayoutKind::dubeolsik));
  addWords(
      "the release notes mention a faster search index and better keyboard shortcuts for people who switch "
      "between languages all day while writing code and email");
  // One pass first: the dictionaries load and the checker's cache fills, as
  // they have long before a user's hundredth word.
  for (const std::string& w : words) {
    for (const IMELanguage mode : {IMELanguage::korean, IMELanguage::english}) {
      benchmark::DoNotOptimize(resolver.resolve(w, mode));
    }
  }
  std::vector<double> micros;
  for (auto _ : state) {
    for (const std::string& w : words) {
      for (const IMELanguage mode : {IMELanguage::korean, IMELanguage::english}) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(resolver.resolve(w, mode));
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      }
    }
  }
  std::sort(micros.begin(), micros.end());
  state.SetItemsProcessed(static_cast<std::int64_t>(micros.size()));
  state.counters["p50us"] = micros[micros.size() / 2];
  state.counters["p99us"] = micros[micros.size() * 99 / 100];
}

}  // namespace

BENCHMARK(resolveRealWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(decide)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(resolveKorean)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(resolveEnglish)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
