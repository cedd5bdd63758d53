// The input method as two real processes meet it: the test plays the app
// (its own composition root, installer and notification centre) and the
// input method runs as the program the build assembled, installed into a
// temporary home, with the session in a temporary runtime folder.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "IMETestSupport.h"
#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/Event.h"
#include "Platform/Foundation/ChildProcess.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/PrivateFolder.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/WaitableClock.h"
#include "Platform/InputMethod/InputMethodProtocol.h"
#include "Platform/InputMethod/InputMethodServerControl.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "Support/ChildProgram.h"
#include "Support/PeakMemory.h"
#include "Support/TempDir.h"

namespace ime_test::program_tests {
namespace {

namespace fs = std::filesystem;
using pommelbox::IMELanguage;
using pommelbox::PommelIMEInstaller;
using State = pommelbox::PommelIMEBridge::State;
using Command = pommelbox::PommelIMEBridge::Command;
namespace Bridge = pommelbox::PommelIMEBridge;

// Everything crosses processes here: waits are real but bounded, and no
// test asserts on how long anything took (only, once, on how much of a
// processor the input method used while it had nothing to do).
constexpr double kPatience = 30.0;
// Short: a socket path must fit in 108 bytes, runtime folder included.
constexpr const char* kConnection = "PommelboxIME_Connection";
const std::string dubeolsikID(pommelbox::KoreanLayoutCatalog::dubeolsikID);

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

class Program : public ::testing::Test {
 protected:
  Program() {
    EXPECT_TRUE(runtimeReady);
    services.bindMainThread();
    stateToken = services.distributedNotifications()->addObserver(std::string(Bridge::stateName), std::nullopt,
                                                                  [this](const platform::DistributedNotification& n) {
                                                                    if (const auto state = State::from(n.userInfo))
                                                                      states.push_back(*state);
                                                                  });
  }

  bool runUntil(const std::function<bool()>& done) {
    auto giveUp = services.mainRunLoop().addTimer(kPatience, false, [this] { services.mainRunLoop().stop(); });
    const bool finished = services.mainRunLoop().run(done) == platform::RunLoop::RunResult::finished;
    giveUp->invalidate();
    return finished;
  }
  // Waits for the `count`-th state the input method broadcast.
  bool statesReach(std::size_t count) {
    return runUntil([&] { return states.size() >= count; });
  }

  // The installed program, started as the system starts an input method;
  // with `openFiles`, under that soft limit of open files; with the signals
  // `ignored` ignored, the others at their default action.
  void startInputMethod(std::optional<rlim_t> openFiles = std::nullopt, const std::vector<int>& ignored = {}) {
    ASSERT_NO_THROW(installer.install());
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    if (openFiles) {
      rlimit lowered = previous;
      lowered.rlim_cur = *openFiles;
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    const std::vector<std::string> command = testing_support::commandIgnoring(ignored, installer.helperURL(), {});
    inputMethod =
        platform::ChildProcess::launch({.program = command.front(), .arguments = {command.begin() + 1, command.end()}});
    ::setrlimit(RLIMIT_NOFILE, &previous);
    ASSERT_TRUE(statesReach(1)) << "no state at start";
  }

  void post(const std::string& name, std::optional<platform::PlistValue::Dictionary> userInfo) {
    ASSERT_TRUE(services.distributedNotifications()->post(name, std::nullopt, std::move(userInfo)));
  }
  void command(const Command& c) { post(std::string(Bridge::commandName), c.userInfo()); }
  // The session's folder, where the sockets are.
  std::string notifications() const { return runtime.path() + "/pommelbox/notifications"; }
  // The notification sockets of process `pid`.
  std::vector<std::string> socketsOf(pid_t pid) const {
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(notifications())) {
      const std::string name = item.path().filename().string();
      if (name.rfind(std::to_string(pid) + "-", 0) == 0) found.push_back(name);
    }
    return found;
  }
  void requestState() { post(std::string(Bridge::stateRequestName), std::nullopt); }

  // Before anything of the test's own: its home, runtime folder and word list.
  testing_support::TempHome home;
  testing_support::TempDir runtime;
  ScopedVariable runtimeVariable{"XDG_RUNTIME_DIR", runtime.path()};
  ScopedVariable wordList{"POMMELBOX_WORD_LIST", wordListPath()};
  // The session's folder sits in a private folder of ours, as in a real session.
  const bool runtimeReady = platform::preparePrivateFolder(runtime.path() + "/pommelbox").has_value();
  platform::PlatformServices services{
      {.ephemeralDefaults = true, .notificationFolder = platform::DistributedNotificationCenter::defaultFolder()}};
  std::shared_ptr<pommelbox::InputSourceCatalog> catalog =
      std::make_shared<pommelbox::InputSourceCatalog>(services.inputSources());
  // The installer's command-line runs wait on a clock that never runs out:
  // on a loaded machine they can take longer than the 5 s the app gives
  // them, and each ends the wait as it exits.
  PommelIMEInstaller installer{
      POMMELBOX_IME_BUNDLE,
      PommelIMEInstaller::defaultInstallDirectory(),
      {.workspace = services.workspace(), .clock = std::make_shared<platform::ManualWaitableClock>()}};
  // The input method's settings, as the app opens them.
  std::shared_ptr<platform::DefaultsDomain> shared =
      platform::DefaultsDomain::suite(std::string(Bridge::bundleID), platform::paths::preferences());
  std::vector<State> states;
  platform::Subscription stateToken;
  std::unique_ptr<platform::ChildProcess> inputMethod;
};

// A client of the input method's socket that says nothing unless asked to.
// It connects at once, or gives up when the server's queue of clients at
// the door is full, unless told to wait for room there.
class QuietPeer {
 public:
  enum class Door { enterAtOnce, waitForRoom };

  explicit QuietPeer(const std::string& path, Door door = Door::enterAtOnce)
      : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (door == Door::enterAtOnce ? SOCK_NONBLOCK : 0), 0)) {
    const timeval patience{.tv_sec = static_cast<time_t>(kPatience), .tv_usec = 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~QuietPeer() { ::close(fd_); }
  QuietPeer(const QuietPeer&) = delete;
  QuietPeer& operator=(const QuietPeer&) = delete;
  bool connected() const { return connected_; }

  // Asks to be activated: true once an answer came.
  bool activates() {
    using platform::input_method_protocol::Message;
    const auto frame = platform::input_method_protocol::encode({.kind = Message::Kind::activate, .id = 1});
    if (!connected_ || ::send(fd_, frame->data(), frame->size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame->size()))
      return false;
    pollfd p{fd_, POLLIN, 0};
    char byte = 0;
    return ::poll(&p, 1, static_cast<int>(kPatience * 1000)) == 1 && ::recv(fd_, &byte, 1, 0) == 1;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Processor time a process has used, in seconds.
double processorSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // After the name in parentheses: state, then ten fields, then user and
  // system time in clock ticks.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 0; i < 11; ++i) fields >> field;
  double user = 0;
  double system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// How much of a second's processor time the process uses in a second of
// doing nothing asked of it.
double processorTimeOverASecond(pid_t pid) {
  const double before = processorSeconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return processorSeconds(pid) - before;
}

std::vector<std::string> enabledIDs(const pommelbox::InputSourceCatalog& catalog) {
  std::vector<std::string> ids;
  for (const auto& source : catalog.enabledKeyboardSources()) ids.push_back(source.id);
  return ids;
}

TEST_F(Program, TheAppInstallsEnablesAndSelectsTheInputMethod) {
  EXPECT_EQ(installer.status(enabledIDs(*catalog)), PommelIMEInstaller::Status::notInstalled);
  installer.install();
  EXPECT_EQ(installer.status(enabledIDs(*catalog)), PommelIMEInstaller::Status::needsInputSource);
  EXPECT_EQ(platform::files::permissions(installer.helperURL()).value_or(0) & 0111, 0111u);
  EXPECT_FALSE(fs::exists(installer.stagingURL()));
  installer.install();  // again: replaced, nothing left over
  EXPECT_EQ(std::distance(fs::directory_iterator(installer.installDirectory()), fs::directory_iterator()), 1);
  EXPECT_FALSE(installer.updateAvailable());

  EXPECT_FALSE(installer.helperIsEnabled());
  installer.registerAndEnable();
  EXPECT_TRUE(catalog->isEnabled(std::string(Bridge::inputSourceID)));
  EXPECT_EQ(installer.status(enabledIDs(*catalog)), PommelIMEInstaller::Status::ready);
  EXPECT_TRUE(installer.helperIsEnabled());
  EXPECT_NE(catalog->currentID(), Bridge::inputSourceID);
  EXPECT_TRUE(installer.helperSelect());
  EXPECT_EQ(catalog->currentID(), Bridge::inputSourceID);
}

TEST_F(Program, TheInputMethodAnswersTheAppsCommandsAndRequests) {
  startInputMethod();
  EXPECT_EQ(states[0], (State{true, IMELanguage::korean, "sebeolsik390"}));

  requestState();
  ASSERT_TRUE(statesReach(2));

  command({false, std::nullopt, std::nullopt});
  ASSERT_TRUE(statesReach(3));
  EXPECT_FALSE(states[2].autoConvert);
  EXPECT_EQ(shared->boolOnly("imeAutoConvert"), false);

  command({std::nullopt, dubeolsikID, true});
  ASSERT_TRUE(statesReach(4));
  EXPECT_EQ(states[3], (State{false, IMELanguage::korean, "dubeolsik"}));

  // No answer to what is no command: the next state is the next command's.
  post(std::string(Bridge::commandName), platform::PlistValue::Dictionary{{"autoConvert", "yes"}});
  command({true, std::nullopt, std::nullopt});
  ASSERT_TRUE(statesReach(5));
  EXPECT_TRUE(states[4].autoConvert);
  requestState();
  ASSERT_TRUE(statesReach(6));
  EXPECT_EQ(states.size(), 6u);

  // Installing again asks the running copy to quit, and it does, cleanly.
  installer.install();
  const auto exit = inputMethod->waitFor(kPatience);
  ASSERT_TRUE(exit);
  EXPECT_EQ(*exit, (platform::ChildProcess::Exit{.exitCode = 0}));
}

// SIGTERM used to end the program by signal, leaving its sockets behind.
// The word list is large enough that the signal comes while the program
// still builds its word model, which its end waits for.
TEST_F(Program, SIGTERMSIGINTAndSIGHUPEndItCleanly) {
  const std::string words = home.path() + "/words";
  {
    std::ofstream list(words);
    std::string word(4, 'a');
    for (int i = 0; i < 26 * 26 * 26 * 26; ++i) {
      for (std::size_t at = 0, rest = static_cast<std::size_t>(i); at < word.size(); ++at, rest /= 26) {
        word[at] = static_cast<char>('a' + rest % 26);
      }
      list << word << '\n';
    }
  }
  const ScopedVariable largeWordList{"POMMELBOX_WORD_LIST", words};
  const std::string server = platform::InputMethodServer::socketPath(notifications(), kConnection);
  for (const int ending : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(ending));
    states.clear();
    startInputMethod();
    const pid_t pid = inputMethod->pid();
    ASSERT_TRUE(fs::exists(server));
    ASSERT_FALSE(socketsOf(pid).empty());
    ASSERT_EQ(kill(pid, ending), 0);
    const auto exit = inputMethod->waitFor(kPatience);
    ASSERT_TRUE(exit);
    EXPECT_EQ(*exit, (platform::ChildProcess::Exit{.exitCode = 0}));
    EXPECT_FALSE(fs::exists(server));
    EXPECT_EQ(socketsOf(pid), std::vector<std::string>{});
  }
}

// Under nohup the SIGHUP it had the program ignore used to end it all the
// same, and SIGINT a copy started by a shell that ignores it. One ignored
// when it started stays ignored: it answers on, and SIGTERM still ends it
// cleanly.
TEST_F(Program, ASignalIgnoredWhenItStartedStaysIgnoredAndSIGTERMStillEndsIt) {
  using testing_support::signalsAre;
  using testing_support::SignalState;
  const std::string server = platform::InputMethodServer::socketPath(notifications(), kConnection);
  for (const int ignored : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(ignored));
    states.clear();
    startInputMethod(std::nullopt, {ignored});
    const pid_t pid = inputMethod->pid();
    // Held from its start, past its first state, its signals are taken
    // once its observers are in place and its loop is about to run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    while (signalsAre(pid, SignalState::blocked, {SIGTERM}) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(signalsAre(pid, SignalState::caught, {SIGTERM}));
    EXPECT_TRUE(signalsAre(pid, SignalState::ignored, {ignored}));
    EXPECT_FALSE(signalsAre(pid, SignalState::caught, {ignored}));
    ASSERT_EQ(kill(pid, ignored), 0);
    requestState();
    ASSERT_TRUE(statesReach(2)) << "it answers on";
    EXPECT_FALSE(inputMethod->exit());
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const auto exit = inputMethod->waitFor(kPatience);
    ASSERT_TRUE(exit);
    EXPECT_EQ(*exit, (platform::ChildProcess::Exit{.exitCode = 0}));
    EXPECT_FALSE(fs::exists(server));
    EXPECT_EQ(socketsOf(pid), std::vector<std::string>{});
  }
}

// A second copy used to run on without a server, answering every command
// of the app as the first did.
TEST_F(Program, ASecondCopySaysSoAndLeavesTheAppToTheFirst) {
  startInputMethod();
  const auto second = platform::Process::run(
      {.program = installer.helperURL(), .standardError = platform::Process::Output::capture, .timeout = kPatience});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.standardError.find("another copy of the input method is running (process " +
                                      std::to_string(inputMethod->pid()) + ")"),
            std::string::npos)
      << second.standardError;

  // The first answers alone: one state for a request, and for the command after it.
  requestState();
  command({false, std::nullopt, std::nullopt});
  ASSERT_TRUE(statesReach(3));
  EXPECT_FALSE(states[2].autoConvert);
  requestState();
  ASSERT_TRUE(statesReach(4));
  EXPECT_EQ(states.size(), 4u);
}

TEST_F(Program, WithoutAUsableConnectionNameTheProgramStillAnswersTheApp) {
  for (const char* info : {R"({"CFBundleIdentifier": "net.pommelfield.pommelbox.inputmethod.Korean",
                               "InputMethodConnectionName": "../escape", "PommelIMECommandLine": true})",
                           R"({"InputMethodConnectionName": 7, "PommelIMECommandLine": true})"}) {
    states.clear();
    installer.install();
    ASSERT_TRUE(platform::files::writeAtomically(installer.installedURL() + "/Contents/Info.plist", info, 0644));
    inputMethod = platform::ChildProcess::launch({.program = installer.helperURL()});
    ASSERT_TRUE(statesReach(1)) << info;
    requestState();
    ASSERT_TRUE(statesReach(2)) << info;
    EXPECT_FALSE(fs::exists(runtime.path() + "/pommelbox/escape.socket"));
    inputMethod.reset();
  }
}

TEST_F(Program, AClientTypesHangulAndEnglish) {
  controlOf(*services.inputSources())
      .installKeyboard(dubeolsikID, "2-Set Korean", platform::InputSourceRegistry::typeKeyboardInputMode, {"ko"});
  ASSERT_TRUE(shared->set("imePrimaryLayout", "dubeolsik"));
  startInputMethod();

  auto field = platform::SimulatedTextField::make();
  auto client = platform::InputMethodClient::connect(runtime.path() + "/pommelbox/notifications", kConnection,
                                                     platform::textInputClient(field), kPatience);
  ASSERT_TRUE(client);
  ASSERT_TRUE(client->activate());
  EXPECT_EQ(client->recognizedEvents(), platform::maskBit(platform::EventType::keyDown));

  // The application types what the input method lets pass.
  const auto press = [&](char c) {
    const std::string characters(1, c);
    const auto consumed = client->keyDown(usKeyCode(c), 0, characters);
    if (consumed == false) field->insert(characters);
    return consumed;
  };
  const std::vector<std::string> marked{"ㅎ", "하", "한", "한ㄱ", "한그", "한글"};
  const std::string keys = "gksrmf";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(press(keys[i]), true);
    EXPECT_EQ(field->markedText(), marked[i]);
  }
  EXPECT_EQ(press(' '), false);
  EXPECT_EQ(field->text(), "한글 ");

  for (char c : std::string("hello")) EXPECT_EQ(press(c), true);
  EXPECT_EQ(press(' '), false);
  EXPECT_EQ(field->text(), "한글 hello ");
  ASSERT_TRUE(statesReach(2));
  EXPECT_EQ(states[1].language, IMELanguage::english);

  auto menu = client->menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title, "포멜박스");
  std::vector<std::string> rows;
  for (const auto& item : menu->items)
    rows.push_back(item.isSeparator() ? "-" : item.title + (item.checked ? " ✓" : ""));
  EXPECT_EQ(rows, (std::vector<std::string>{"자동 변환 ✓", "-", "우선 자판", "ABC ✓", "2-Set Korean"}));
  ASSERT_TRUE(client->chooseMenuItem(4));  // 2-Set Korean: back to Korean
  ASSERT_TRUE(statesReach(3));
  EXPECT_EQ(states[2], (State{true, IMELanguage::korean, "dubeolsik"}));
  ASSERT_TRUE(client->chooseMenuItem(0));  // automatic conversion off
  ASSERT_TRUE(statesReach(4));
  EXPECT_FALSE(states[3].autoConvert);
  menu = client->menu();
  EXPECT_FALSE(menu->items[0].checked);
  EXPECT_TRUE(menu->items[4].checked);
  EXPECT_TRUE(client->deactivate());
}

TEST_F(Program, ACrowdOfIdleClientsNeitherSpinsTheInputMethodNorStopsTheTyping) {
  const struct {
    const char* name;
    rlim_t openFiles;
    // The program runs out of descriptors, and the idle clients leave
    // before a newcomer comes.
    bool runsOut;
  } cases[] = {
      // Well below the limit, the client idle longest makes room.
      {"at the connection limit", 64, false},
      // The program's own descriptors leave room for fewer clients than
      // its limit of connections: those beyond wait at the door.
      {"out of descriptors", 20, true},
  };
#if defined(__SANITIZE_ADDRESS__)
  // The checked build's type checks take a descriptor of their own: with
  // none left they find sound objects broken and end the program.
  constexpr bool checkedBuild = true;
#else
  constexpr bool checkedBuild = false;
#endif
  const std::string folder = runtime.path() + "/pommelbox/notifications";
  const std::string socket = platform::InputMethodServer::socketPath(folder, kConnection);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.runsOut && checkedBuild) continue;
    states.clear();
    startInputMethod(c.openFiles);
    auto field = platform::SimulatedTextField::make();
    auto client =
        platform::InputMethodClient::connect(folder, kConnection, platform::textInputClient(field), kPatience);
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->activate());
    const auto type = [&](const std::string& keys) {
      for (char key : keys) ASSERT_EQ(client->keyDown(usKeyCode(key), 0, std::string(1, key)), true) << key;
    };

    // Far more clients than descriptors come and say nothing while the
    // user types.
    std::vector<std::unique_ptr<QuietPeer>> idle;
    for (int i = 0; i < 100; ++i) {
      idle.push_back(std::make_unique<QuietPeer>(socket));
      type(i % 2 == 0 ? "r" : "k");
      ASSERT_TRUE(client->commitComposition());
    }
    EXPECT_LT(processorTimeOverASecond(inputMethod->pid()), 0.25);
    type("gksrmf");
    EXPECT_EQ(field->markedText(), "한글");

    if (c.runsOut) idle.clear();
    QuietPeer newcomer(socket, QuietPeer::Door::waitForRoom);
    EXPECT_TRUE(newcomer.activates());
    inputMethod.reset();
  }
}

// Ten megabytes of "[" as the input method's settings file used to be read
// whole: 396 MB, and seconds before it would quit. The file is set aside
// unread, as it was, and the input method starts from its defaults, serves
// its clients and quits at once.
TEST_F(Program, ASettingsFileFarTooLargeIsSetAsideUnreadAndTheInputMethodServesAndQuits) {
  const std::string folder = home.path() + "/Library/Preferences";
  const std::string name = std::string(Bridge::bundleID) + ".json";
  // Starts the input method, has it serve a client and ends it: its peak
  // memory (none when it did not start).
  const auto run = [&]() -> std::optional<std::uint64_t> {
    states.clear();
    startInputMethod();
    if (states.empty()) return std::nullopt;
    EXPECT_EQ(states[0], (State{true, IMELanguage::korean, "sebeolsik390"}));
    QuietPeer client(platform::InputMethodServer::socketPath(notifications(), kConnection));
    EXPECT_TRUE(client.activates());
    const std::optional<std::uint64_t> peak = testing_support::peakMemory(inputMethod->pid());
    EXPECT_EQ(::kill(inputMethod->pid(), SIGTERM), 0);
    EXPECT_EQ(inputMethod->waitFor(kPatience), (platform::ChildProcess::Exit{.exitCode = 0}));
    return peak;
  };
  std::uint64_t allowed = testing_support::kRefusalPeakMemory;
  if (testing_support::kPeakMemoryOverAFreshRun) {
    const std::optional<std::uint64_t> fresh = run();
    ASSERT_TRUE(fresh);
    allowed += *fresh;
  }

  const std::string content(10 << 20, '[');
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder + "/" + name, std::ios::binary) << content;
  const std::optional<std::uint64_t> peak = run();
  ASSERT_TRUE(peak);
  EXPECT_LT(*peak, allowed) << *peak / (1 << 20) << " MB";

  std::vector<std::string> asideNames;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (item.path().filename().string().rfind(name + ".bak-", 0) == 0) asideNames.push_back(item.path());
  }
  ASSERT_EQ(asideNames.size(), 1u);
  std::ifstream aside(asideNames[0], std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(aside), {}) == content) << "kept byte for byte";
}

}  // namespace
}  // namespace ime_test::program_tests
