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

#include "Platform/AppKit/SpellChecker.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/MappedLanguage.h"
#include "PommelboxCore/Typo/TypoDecider.h"

using namespace pommelbox;

namespace {

const KoreanLayoutList& layouts() {
  static const KoreanLayoutList list{Sebeolsik390Layout::shared(), DubeolsikLayout::shared(),
                                     SebeolsikFinalLayout::shared()};
  return list;
}

TypingLanguageList allLanguages() {
  TypingLanguageList languages{
      std::make_shared<KoreanLanguage>(layouts()),
      std::make_shared<JapaneseLanguage>(std::string(JapaneseLanguage::romajiSourceID), 2)};
  if (auto russian = MappedLanguages::russian("com.apple.keylayout.Russian")) languages.push_back(russian);
  return languages;
}

std::shared_ptr<const EnglishModel> model() {
  static const auto m = EnglishModel::systemModel(EnglishModel::systemWordListPath, true);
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

}  // namespace

BENCHMARK(decide)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(resolveKorean)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(resolveEnglish)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
