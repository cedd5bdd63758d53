// Hot Unicode helpers: the engine counts characters and converts offsets on
// every key stroke, the search index folds and normalises every name, the
// clipboard tab folds every entry's text for its filter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "Platform/Foundation/StringSearch.h"
#include "Platform/Foundation/Unicode.h"

namespace u = platform::unicode;

namespace {

const std::string ascii = "The quick brown fox jumps over the lazy dog 0123456789";
const std::string korean =
    "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEC\x9E\x85\xEB\xA0\xA5\xEA\xB8\xB0 "
    "\xED\x85\x8C\xEC\x8A\xA4\xED\x8A\xB8 abc";  // 한국어 입력기 테스트 abc
const std::string emoji = "ok \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x87\xB0\xF0\x9F\x87\xB7 done";
// A 10 KiB memo: English with accented words and Korean ones.
const std::string memo = [] {
  const std::string words[] = {"The",   "meeting", "moved", "to", "Caf\xC3\xA9", "na\xC3\xAFve", "r\xC3\xA9sum\xC3\xA9",
                               "final", "report",  korean};
  std::string text;
  for (std::size_t i = 0; text.size() < 10240; ++i) text += words[(i * 7) % std::size(words)] + (i % 17 ? " " : "\n");
  return text;
}();

void graphemeCount(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(u::graphemeCount(text));
}
void nfc(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(u::nfc(text));
}
void folded(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(u::caseFolded(text));
}
void searchFolded(benchmark::State& state, const std::string& text) {
  const u::SearchOptions options{.caseInsensitive = true, .diacriticInsensitive = true};
  for (auto _ : state) benchmark::DoNotOptimize(u::FoldedText(text, options));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
void utf16Offset(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(u::utf16Offset(text, text.size()));
}

}  // namespace

BENCHMARK_CAPTURE(graphemeCount, ascii, ascii);
BENCHMARK_CAPTURE(graphemeCount, korean, korean);
BENCHMARK_CAPTURE(graphemeCount, emoji, emoji);
BENCHMARK_CAPTURE(nfc, ascii, ascii);
BENCHMARK_CAPTURE(nfc, korean, korean);
BENCHMARK_CAPTURE(folded, ascii, ascii);
BENCHMARK_CAPTURE(folded, korean, korean);
BENCHMARK_CAPTURE(graphemeCount, memo, memo);
BENCHMARK_CAPTURE(searchFolded, memo, memo);
BENCHMARK_CAPTURE(utf16Offset, korean, korean);

BENCHMARK_MAIN();
