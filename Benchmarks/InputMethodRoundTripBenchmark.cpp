// A key from an application to the running input method and back: the
// client sends a key-down over the server's socket, the program composes
// and sends its marked text (which the client puts in its field), and the
// answer comes back. The program is the one the build assembled, run in a
// temporary home and runtime folder; keys alternate between a letter and
// Delete so that every key changes the marked text. Reports the median and
// the 99th percentile in microseconds (target: p99 under 2 ms).
//
// The same while three other clients send keys and never read what comes
// back (target: p99 under 5 ms): they are dropped once their answers pile
// up, and connect again, so three are there all along.
//
// And a cold start with the system's word list: how long until the first
// client is answered, then its first key and its first Space.
//
// And the first words after a start, with the system's word list and spell
// checker, Dubeolsik and automatic conversion as a new user has them: a
// Korean sentence typed key by key from the first activation, a given pause
// before each key (0: as fast as the program answers). Reports the answer
// to the first Space against the median and 99th percentile of every other
// key, and the program's peak resident size (VmHWM).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/ChildProcess.h"
#include "Platform/InputMethod/InputMethodProtocol.h"
#include "Platform/InputMethod/InputMethodServerControl.h"

namespace {

constexpr const char* kConnection = "PommelboxIME_Connection";
constexpr std::uint16_t gKey = 5;
constexpr std::uint16_t deleteKey = 51;
constexpr std::uint16_t spaceKey = 49;

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

std::string temporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pommelbox-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return pattern;
}

// The input method, running, and a client with a field.
struct RunningInputMethod {
  // With the typo tests' small word list, or else the system's.
  explicit RunningInputMethod(bool testWordList = true) : folder(temporaryFolder()) {
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    if (testWordList) {
      ::setenv("POMMELBOX_WORD_LIST",
               (std::string(POMMELBOX_SOURCE_DIR) + "/Tests/PommelboxCore/Typo/Dictionaries/words").c_str(), 1);
    } else {
      ::unsetenv("POMMELBOX_WORD_LIST");
    }
    const auto launched = Clock::now();
    program =
        platform::ChildProcess::launch({.program = std::string(POMMELBOX_IME_BUNDLE) + "/Contents/MacOS/PommelboxIME"});
    field = platform::SimulatedTextField::make();
    for (int attempt = 0; attempt < 10000 && !client; ++attempt) {
      client = platform::InputMethodClient::connect(notificationFolder(), kConnection, platform::textInputClient(field),
                                                    5.0);
      if (!client) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!client) throw std::runtime_error("the input method did not start");
    listeningMicroseconds = microsecondsSince(launched);
    if (!client->activate()) throw std::runtime_error("the input method did not answer");
    answeredMicroseconds = microsecondsSince(launched);
  }
  ~RunningInputMethod() {
    client.reset();
    program.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string notificationFolder() const { return folder + "/pommelbox/notifications"; }

  std::string folder;
  std::unique_ptr<platform::ChildProcess> program;
  std::shared_ptr<platform::SimulatedTextField> field;
  std::unique_ptr<platform::InputMethodClient> client;
  // From launch: the socket took the client; the client's first request
  // was answered.
  double listeningMicroseconds = 0;
  double answeredMicroseconds = 0;
};

// A client that sends key-downs and never reads the answers; it connects
// again whenever the server has dropped it.
class SilentClient {
 public:
  explicit SilentClient(std::string path) : path_(std::move(path)) {
    const auto frame = platform::input_method_protocol::encode(
        {.kind = platform::input_method_protocol::Message::Kind::keyDown, .id = 1, .keyCode = gKey, .text = "g"});
    frame_ = frame.value_or("");
    connect();
  }
  ~SilentClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentClient(const SilentClient&) = delete;
  SilentClient& operator=(const SilentClient&) = delete;

  void sendKey() {
    if (fd_ < 0) connect();
    if (fd_ < 0) return;
    const ssize_t n = ::send(fd_, frame_.data(), frame_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    // A frame cut short would make every later one malformed: start over.
    if (n == static_cast<ssize_t>(frame_.size()) || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) return;
    ::close(fd_);
    fd_ = -1;
    ++drops;
  }
  int drops = 0;

 private:
  void connect() {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  std::string path_;
  std::string frame_;
  int fd_ = -1;
};

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
  return samples[index];
}

// Alternates a letter and Delete, `silent` clients sending a key beside
// each.
void measureRoundTrips(benchmark::State& state, std::size_t silent) {
  RunningInputMethod ime;
  // The first keys build the English model and the layouts.
  ime.client->keyDown(gKey, 0, "g");
  ime.client->keyDown(deleteKey, 0, "\x7f");
  std::vector<std::unique_ptr<SilentClient>> others;
  for (std::size_t i = 0; i < silent; ++i) {
    others.push_back(
        std::make_unique<SilentClient>(platform::InputMethodServer::socketPath(ime.notificationFolder(), kConnection)));
  }

  std::vector<double> microseconds;
  bool letter = true;
  for (auto _ : state) {
    for (const auto& other : others) other->sendKey();
    const auto start = Clock::now();
    const auto consumed = letter ? ime.client->keyDown(gKey, 0, "g") : ime.client->keyDown(deleteKey, 0, "\x7f");
    microseconds.push_back(microsecondsSince(start));
    if (consumed != true) {
      state.SkipWithError("the input method did not take the key");
      break;
    }
    letter = !letter;
  }
  state.counters["p50_us"] = percentile(microseconds, 0.50);
  state.counters["p99_us"] = percentile(microseconds, 0.99);
  state.counters["max_us"] = percentile(microseconds, 1.0);
  int drops = 0;
  for (const auto& other : others) drops += other->drops;
  if (silent > 0) state.counters["silent_drops"] = drops;
}

void BM_KeyRoundTrip(benchmark::State& state) { measureRoundTrips(state, 0); }
BENCHMARK(BM_KeyRoundTrip)->Iterations(5000)->Unit(benchmark::kMicrosecond);

void BM_KeyRoundTripBesideSilentClients(benchmark::State& state) { measureRoundTrips(state, 3); }
BENCHMARK(BM_KeyRoundTripBesideSilentClients)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// From launch until the socket takes a client and until that client's first
// request is answered, then its first key and first Space, with the word
// model the user has.
void BM_ColdStart(benchmark::State& state) {
  std::vector<double> listening;
  std::vector<double> answered;
  std::vector<double> firstKey;
  std::vector<double> firstSpace;
  for (auto _ : state) {
    RunningInputMethod ime(false);
    listening.push_back(ime.listeningMicroseconds);
    answered.push_back(ime.answeredMicroseconds);
    auto start = Clock::now();
    const auto consumed = ime.client->keyDown(gKey, 0, "g");
    firstKey.push_back(microsecondsSince(start));
    start = Clock::now();
    ime.client->keyDown(spaceKey, 0, " ");
    firstSpace.push_back(microsecondsSince(start));
    if (consumed != true) {
      state.SkipWithError("the input method did not take the key");
      break;
    }
  }
  state.counters["listening_ms"] = percentile(listening, 0.5) / 1000;
  state.counters["answered_ms"] = percentile(answered, 0.5) / 1000;
  state.counters["first_key_ms"] = percentile(firstKey, 0.5) / 1000;
  state.counters["first_space_ms"] = percentile(firstSpace, 0.5) / 1000;
}
BENCHMARK(BM_ColdStart)->Iterations(10)->Unit(benchmark::kMillisecond);

// The US key code of a lower-case letter.
std::uint16_t letterKeyCode(char c) {
  static constexpr std::uint16_t codes[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                              45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
  return codes[c - 'a'];
}

// Bytes; none once the process is gone.
std::optional<double> peakResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;  // "VmHWM:   5120 kB"
  }
  return std::nullopt;
}

void BM_FirstWord(benchmark::State& state) {
  // 안녕하세요 반갑습니다 오늘 날씨가 좋네요, twice (an upper-case letter is
  // typed with Shift)
  const std::string sentence =
      "dkssudgktpdy qksrkqtmqslek dhsmf skfTlrk whgspdy dkssudgktpdy qksrkqtmqslek dhsmf skfTlrk whgspdy ";
  const auto pause = std::chrono::milliseconds(state.range(0));
  std::vector<double> firstSpace;
  std::vector<double> others;
  std::vector<double> peaks;
  for (auto _ : state) {
    RunningInputMethod ime(false);
    bool spaced = false;
    for (const char c : sentence) {
      std::this_thread::sleep_for(pause);
      const bool upper = c >= 'A' && c <= 'Z';
      const std::uint16_t code = c == ' ' ? spaceKey : letterKeyCode(upper ? static_cast<char>(c - 'A' + 'a') : c);
      const auto start = Clock::now();
      const auto consumed = ime.client->keyDown(code, upper ? platform::keys::shiftFlag : 0, std::string(1, c));
      const double took = microsecondsSince(start);
      if (!consumed) {
        state.SkipWithError("the input method did not answer a key");
        return;
      }
      if (*consumed == false) ime.field->insert(std::string(1, c));
      if (c == ' ' && !spaced) {
        firstSpace.push_back(took);
        spaced = true;
      } else {
        others.push_back(took);
      }
    }
    if (const auto peak = peakResidentBytes(ime.program->pid())) peaks.push_back(*peak);
  }
  state.counters["first_space_ms"] = percentile(firstSpace, 0.5) / 1000;
  state.counters["first_space_max_ms"] = percentile(firstSpace, 1.0) / 1000;
  state.counters["others_p50_ms"] = percentile(others, 0.50) / 1000;
  state.counters["others_p99_ms"] = percentile(others, 0.99) / 1000;
  state.counters["peak_MiB"] = percentile(peaks, 1.0) / (1 << 20);
}
// Keys as fast as they are answered, and a key every 80 ms (a quick typist).
BENCHMARK(BM_FirstWord)->Arg(0)->Arg(80)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
