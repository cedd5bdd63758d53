// Saves of the stores that rewrite their whole file after a change: the rule
// store, the memos, the clipboard history (written at once, without a
// write queue) and the connection history (written on the main thread at
// every plug). Each iteration is one edit and one durable replacement of
// the file, so the figures are dominated by the file system's sync.
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/Storage/MemoStore.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pommelbox-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void BM_RuleStoreEdit(benchmark::State& state) {
  using namespace pommelbox;
  ScratchFolder folder;
  RuleStore store(folder.file("config.json"));
  store.load();
  for (std::uint16_t code = 0; code < 20; ++code) {
    store.add(Rule{"rule-" + std::to_string(code), true, Trigger::shortcut({code, {ModifierKey::leftControl}}),
                   Action::toggle({"a", "A"}, {"b", "B"}), false});
  }
  bool enabled = false;
  for (auto _ : state) {
    store.setEnabled("rule-7", enabled);
    enabled = !enabled;
  }
}
BENCHMARK(BM_RuleStoreEdit);

void BM_MemoStoreUpdate(benchmark::State& state) {
  using namespace pommelbox;
  ScratchFolder folder;
  MemoStore store(folder.file("memos.json"));
  for (int i = 0; i < 50; ++i) store.create("memo " + std::to_string(i) + "\n" + std::string(400, 'x'));
  const platform::Uuid id = store.memos().front().id;
  std::int64_t n = 0;
  for (auto _ : state) store.update(id, "edited " + std::to_string(++n));
}
BENCHMARK(BM_MemoStoreUpdate);

void BM_ClipboardHistoryAdd(benchmark::State& state) {
  using namespace pommelbox;
  ScratchFolder folder;
  double now = 1765500000;
  auto store =
      ClipboardHistoryStore::create(folder.file("clipboard-history.json"), 86400, 200,
                                    ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, [&now] { return now; });
  for (int i = 0; i < 200; ++i) store->add("copied text " + std::to_string(i) + std::string(200, 'y'), "Editor");
  std::int64_t n = 0;
  for (auto _ : state) {
    now += 1;
    store->add("copied text " + std::to_string(++n), "Editor");
  }
}
BENCHMARK(BM_ClipboardHistoryAdd);

// One plug or unplug recorded with the history at its cap of 2,000 events.
void BM_ConnectionHistoryRecord(benchmark::State& state) {
  using namespace pommelbox;
  ScratchFolder folder;
  double now = 1765500000;
  std::vector<ConnectionEvent> full;
  for (std::size_t i = 0; i < ConnectionHistory::maxEntries; ++i)
    full.push_back({now - 60.0 * static_cast<double>(ConnectionHistory::maxEntries - i), i % 2 == 0,
                    "Keyboard " + std::to_string(i % 7), ConnectedDevice::Bus::usb});
  const PrivateJSONFile file(folder.file(ConnectionHistoryRecorder::fileName));
  (void)file.save(ConnectionHistory::encodeFile(full), true, true);
  const auto recorder =
      ConnectionHistoryRecorder::create({ConnectionHistoryRecorder::Sources{}, file, [&now] { return now; }});
  bool present = true;
  for (auto _ : state) {
    now += 1;
    benchmark::DoNotOptimize(
        recorder->receive({"usb:1234", "USB Keyboard", ConnectedDevice::Bus::usb, present, false}));
    present = !present;
  }
  state.counters["events"] = static_cast<double>(recorder->events().size());
}
BENCHMARK(BM_ConnectionHistoryRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
