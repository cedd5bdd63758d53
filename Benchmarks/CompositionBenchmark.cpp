// Keystrokes per second through the input method's composition buffer on a
// realistic Korean text, for each layout: every key is appended and the
// marked text recomposed (as the input method shows it after each key), and
// each word is committed with its spelling fix at Space. One buffer types
// the text over and over, as the input method keeps one; reports heap
// allocations per keystroke (the target is none).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Support/AllocationCounter.h"

#include "../Tests/Support/HangulTyping.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/KoreanIMEBuffer.h"

using benchmark_support::allocations;
using namespace pommelbox;

namespace {

constexpr const char* text =
    "오늘 아침에는 비가 조금 내렸지만 점심 무렵부터 하늘이 맑아졌다 회사 근처 식당에서 동료들과 "
    "김치찌개를 먹으면서 다음 주에 있을 발표 준비에 대해 이야기를 나눴다 자료는 거의 다 만들었는데 "
    "그래프 몇 개를 더 손봐야 할 것 같다 퇴근길에는 서점에 들러 읽고 싶었던 소설 두 권을 샀고 "
    "집에 와서는 동생과 함께 저녁을 차려 먹었다 내일은 주말이라 오랜만에 친구들을 만나 한강 공원을 "
    "걸을 생각이다 날씨가 좋으면 자전거도 빌려 탈 수 있을 것 같아서 벌써부터 설렌다 요즘 들어 "
    "일이 많아 피곤했는데 이번 주말에는 푹 쉬면서 밀린 빨래도 하고 방 정리도 끝내야겠다 "
    "얼마 전 새로 산 화분에 물을 주는 것도 잊지 말아야 한다 괜찮은 하루였다";

std::vector<std::string> words(testing_support::LayoutKind kind) {
  std::vector<std::string> out;
  std::string all = testing_support::typeHangul(text, kind);
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find(' ', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void typeText(benchmark::State& state, testing_support::LayoutKind kind, KoreanLayoutList layouts) {
  const std::vector<std::string> keys = words(kind);
  std::size_t keystrokes = 0;
  for (const auto& w : keys) keystrokes += w.size() + 1;
  KoreanIMEBuffer buffer(std::move(layouts));
  std::uint64_t allocationsInLoop = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    for (const std::string& word : keys) {
      for (const char c : word) {
        buffer.append(std::string_view(&c, 1));
        benchmark::DoNotOptimize(buffer.marked());
      }
      benchmark::DoNotOptimize(buffer.commit(true));
    }
    allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
  }
  const auto typed = static_cast<double>(state.iterations()) * static_cast<double>(keystrokes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keystrokes));
  state.counters["keystrokes"] = static_cast<double>(keystrokes);
  state.counters["ns/key"] = benchmark::Counter(typed, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs/key"] = static_cast<double>(allocationsInLoop) / typed;
}

void dubeolsik(benchmark::State& s) {
  typeText(s, testing_support::LayoutKind::dubeolsik, {DubeolsikLayout::shared()});
}
void sebeolsik390(benchmark::State& s) {
  typeText(s, testing_support::LayoutKind::sebeolsik390, {Sebeolsik390Layout::shared()});
}
void sebeolsikFinal(benchmark::State& s) {
  typeText(s, testing_support::LayoutKind::sebeolsikFinal, {SebeolsikFinalLayout::shared()});
}
// The default preference [390, Dubeolsik] with Dubeolsik typing: every key
// is first tried, and fails, on the primary layout.
void dubeolsikBehindSebeolsik390(benchmark::State& s) {
  typeText(s, testing_support::LayoutKind::dubeolsik, {Sebeolsik390Layout::shared(), DubeolsikLayout::shared()});
}

}  // namespace

BENCHMARK(dubeolsik);
BENCHMARK(sebeolsik390);
BENCHMARK(sebeolsikFinal);
BENCHMARK(dubeolsikBehindSebeolsik390);

BENCHMARK_MAIN();
