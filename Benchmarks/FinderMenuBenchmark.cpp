// The Finder extension's menu, built on every right-click: the user
// database's home looked up and the app's file of switched-off items read
// afresh each time, as the extension does. Runs with the file the app
// writes, with none, and with 1 MB of garbage in its place; reports the mean
// time per menu and the 50th/99th percentiles (the target: a p99 under 1 ms
// with the app's file).
//
// The lookup is the real one; its answer is then replaced by a temporary
// home, so the user's own file is left alone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Finder/FinderSync.h"
#include "Platform/Foundation/Paths.h"
#include "PommelboxFinder/PommelboxFinderSync.h"

namespace {

namespace fs = std::filesystem;

enum class File { app, none, garbage };

class Home {
 public:
  explicit Home(File file) : path_(fs::temp_directory_path() / ("pommelbox-finder-bench-" + std::to_string(getpid()))) {
    const fs::path folder = path_ / "Library/Application Support/Pommelbox";
    fs::create_directories(folder);
    std::ofstream out(folder / "finder-menu", std::ios::binary);
    if (file == File::app) {
      out << "copyPath\nnewFolder";
    } else if (file == File::garbage) {
      std::mt19937 rng(13);
      std::string bytes(1024 * 1024, '\0');
      for (char& c : bytes) c = static_cast<char>(rng() % 256);
      out << bytes;
    }
    out.close();
    if (file == File::none) fs::remove(folder / "finder-menu");
  }
  ~Home() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

void menu(benchmark::State& state) {
  const Home home(static_cast<File>(state.range(0)));
  const auto extension =
      pommelbox::PommelboxFinderSync::make(std::make_shared<platform::FinderSyncController>(),
                                           {.userHome =
                                                [&home] {
                                                  benchmark::DoNotOptimize(platform::paths::userDatabaseHome());
                                                  return std::optional<std::string>(home.path());
                                                },
                                            .workspace = std::make_shared<platform::Workspace>(),
                                            .resourceFolder = POMMELBOX_SOURCE_DIR "/Assets/PommelboxFinder",
                                            .preferredLanguages = {"en"}});
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(extension->menu(platform::FinderMenuKind::contextualMenuForItems));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50us"] = micros[micros.size() / 2];
  state.counters["p99us"] = micros[micros.size() * 99 / 100];
}

}  // namespace

BENCHMARK(menu)
    ->ArgName("file")
    ->Arg(static_cast<int>(File::app))
    ->Arg(static_cast<int>(File::none))
    ->Arg(static_cast<int>(File::garbage))
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
