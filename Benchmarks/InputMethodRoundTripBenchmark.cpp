// A key from an application to the running input method and back: the
// client sends a key-down over the server's socket, the program composes
// and sends its marked text (which the client puts in its field), and the
// answer comes back. The program is the one the build assembled, run in a
// temporary home and runtime folder; keys alternate between a letter and
// Delete so that every key changes the marked text. Reports the median and
// the 99th percentile in microseconds (target: p99 under 2 ms).

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Foundation/ChildProcess.h"
#include "Platform/InputMethod/InputMethodServerControl.h"

namespace {

constexpr const char* kConnection = "PommelboxIME_Connection";
constexpr std::uint16_t gKey = 5;
constexpr std::uint16_t deleteKey = 51;

std::string temporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pommelbox-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return pattern;
}

// The input method, running, and a client with a field.
struct RunningInputMethod {
  RunningInputMethod() : folder(temporaryFolder()) {
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::setenv("POMMELBOX_WORD_LIST",
             (std::string(POMMELBOX_SOURCE_DIR) + "/Tests/PommelboxCore/Typo/Dictionaries/words").c_str(), 1);
    program =
        platform::ChildProcess::launch({.program = std::string(POMMELBOX_IME_BUNDLE) + "/Contents/MacOS/PommelboxIME"});
    field = platform::SimulatedTextField::make();
    for (int attempt = 0; attempt < 1000 && !client; ++attempt) {
      client = platform::InputMethodClient::connect(folder + "/pommelbox/notifications", kConnection,
                                                    platform::textInputClient(field), 5.0);
      if (!client) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!client || !client->activate()) throw std::runtime_error("the input method did not start");
  }
  ~RunningInputMethod() {
    client.reset();
    program.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
  std::unique_ptr<platform::ChildProcess> program;
  std::shared_ptr<platform::SimulatedTextField> field;
  std::unique_ptr<platform::InputMethodClient> client;
};

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
  return samples[index];
}

void BM_KeyRoundTrip(benchmark::State& state) {
  RunningInputMethod ime;
  // The first keys build the English model and the layouts.
  ime.client->keyDown(gKey, 0, "g");
  ime.client->keyDown(deleteKey, 0, "\x7f");

  std::vector<double> microseconds;
  bool letter = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto consumed = letter ? ime.client->keyDown(gKey, 0, "g") : ime.client->keyDown(deleteKey, 0, "\x7f");
    const auto end = std::chrono::steady_clock::now();
    if (consumed != true) {
      state.SkipWithError("the input method did not take the key");
      break;
    }
    microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    letter = !letter;
  }
  state.counters["p50_us"] = percentile(microseconds, 0.50);
  state.counters["p99_us"] = percentile(microseconds, 0.99);
}
BENCHMARK(BM_KeyRoundTrip)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
