// The input-method server over its real socket: the server and its run loop
// on a thread of their own, clients in the test's thread as applications
// would be in theirs.

#include "Platform/InputMethod/InputMethodServer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputMethod/InputController.h"
#include "Platform/InputMethod/InputMethodProtocol.h"
#include "Platform/InputMethod/InputMethodServerControl.h"
#include "Platform/InputMethod/TextInputClient.h"
#include "Support/CapturedLog.h"
#include "Support/ForeignListener.h"
#include "Support/OtherUsers.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using input_method_protocol::Message;
using Kind = Message::Kind;

constexpr const char* kName = "Test_Connection";
// Generous bounds for what crosses a socket; nothing asserts on durations.
constexpr double kPatience = 30.0;

// What the controllers of a server were asked, across its thread.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> lines;
  int controllers = 0;
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }
};

std::string rangeText(TextRange r) {
  return r.isNotFound() ? "none" : std::to_string(r.location) + "," + std::to_string(r.length);
}

// Key 0 marks "ㅁ"; key 1 asks the client three questions and types the
// answers; key 2 is not for the input method.
class RecordingController final : public InputController {
 public:
  RecordingController(Journal& journal, int number) : journal_(journal), number_(number) {}

  bool handleEvent(const Event* event, const std::shared_ptr<TextInputClient>& sender) override {
    const auto code = event->integerField(EventField::keyboardKeycode);
    journal_.add(std::to_string(number_) + " key " + std::to_string(code));
    if (code == 0) {
      sender->setMarkedText("ㅁ", {1, 0}, TextRange::none(), false);
      return true;
    }
    if (code == 1) {
      const std::string answers = rangeText(sender->markedRange()) + " " + rangeText(sender->selectedRange()) + " " +
                                  std::to_string(sender->length());
      sender->insertText(answers, TextRange::none());
      return true;
    }
    return false;
  }
  void activateServer(const std::shared_ptr<TextInputClient>&) override {
    journal_.add(std::to_string(number_) + " activate");
  }
  void deactivateServer(const std::shared_ptr<TextInputClient>&) override {
    journal_.add(std::to_string(number_) + " deactivate");
  }
  void commitComposition(const std::shared_ptr<TextInputClient>&) override {
    journal_.add(std::to_string(number_) + " commit");
  }
  Menu menu() override {
    return {"Menu",
            {MenuItem{.title = "Toggle", .action = "toggle:", .checked = true}, MenuItem::separator(),
             MenuItem{.title = "Heading", .enabled = false},
             MenuItem{.title = "Pick", .action = "pick:", .representedObject = PlistValue(5)},
             MenuItem{.title = "Off", .action = "off:", .enabled = false}}};
  }
  void performMenuAction(const MenuItem& item) override {
    journal_.add(std::to_string(number_) + " " + item.action +
                 (item.representedObject ? " " + item.representedObject->toJSON() : ""));
  }

 private:
  Journal& journal_;
  int number_;
};

// A text as simple as can be: it remembers what was inserted and marked.
class TextStub final : public TextInputClient {
 public:
  void insertText(const std::string& text, TextRange) override {
    inserted += text;
    marked.clear();
  }
  void setMarkedText(const std::string& text, TextRange selection, TextRange, bool isUnderlined) override {
    marked = text;
    markedSelection = selection;
    underlined = isUnderlined;
  }
  TextRange markedRange() override { return marked.empty() ? TextRange::none() : TextRange{0, 1}; }
  TextRange selectedRange() override { return {7, 0}; }
  std::int64_t length() override { return 12; }

  std::string inserted;
  std::string marked;
  TextRange markedSelection;
  bool underlined = true;
};

// Keeps a run loop busy, from when it is made until it is dropped: what
// clients send meanwhile waits in their sockets, for the loop to read at once.
class LoopHold {
 public:
  explicit LoopHold(RunLoop& loop) {
    auto entered = std::make_shared<std::promise<void>>();
    loop.post([entered, released = released_.get_future().share()] {
      entered->set_value();
      released.wait();
    });
    entered->get_future().wait();
  }
  ~LoopHold() { released_.set_value(); }
  LoopHold(const LoopHold&) = delete;
  LoopHold& operator=(const LoopHold&) = delete;

 private:
  std::promise<void> released_;
};

// The server and its run loop, on their own thread. The loop belongs to
// the fixture, not to the thread's stack: the thread may return from `run`
// before `stop()` has finished touching the loop.
class ServerThread {
 public:
  ServerThread(const std::string& folder, Journal& journal, std::string name = kName, double timeout = 1.0) {
    std::promise<void> ready;
    thread_ = std::thread([&, name, timeout] {
      loop_.bindToCurrentThread();
      server_ = std::make_unique<InputMethodServer>(InputMethodServer::Options{.connectionName = name,
                                                                               .bundleIdentifier = "test.ime",
                                                                               .folder = folder,
                                                                               .loop = &loop_,
                                                                               .clientTimeout = timeout},
                                                    [&journal] {
                                                      std::lock_guard lock(journal.mutex);
                                                      return std::make_shared<RecordingController>(
                                                          journal, ++journal.controllers);
                                                    });
      ready.set_value();
      loop_.run([this] { return stopping_.load(); });
      server_.reset();
    });
    ready.get_future().wait();
  }
  ~ServerThread() {
    stopping_ = true;
    loop_.stop();
    thread_.join();
  }
  // Read only while the server's thread waits in its loop.
  InputMethodServer& server() { return *server_; }
  std::size_t connections() {
    std::promise<std::size_t> count;
    loop_.post([&] { count.set_value(server_->connectionCount()); });
    return count.get_future().get();
  }
  std::unique_ptr<LoopHold> hold() { return std::make_unique<LoopHold>(loop_); }

 private:
  RunLoop loop_{RunLoop::Unbound{}};
  std::atomic<bool> stopping_{false};
  std::unique_ptr<InputMethodServer> server_;
  std::thread thread_;
};

// A socket to the server that says whatever a test wants.
class RawPeer {
 public:
  explicit RawPeer(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawPeer() { ::close(fd_); }
  bool connected() const { return connected_; }
  void send(const std::string& bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Sends without waiting for room; false once the server has closed the
  // connection (a frame that finds no room is not sent at all).
  bool offer(const std::string& bytes) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n == static_cast<ssize_t>(bytes.size()) || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }
  // True while the server keeps the connection (nothing from it, or what
  // it sent, is waiting; no end of stream).
  bool keptByServer() {
    char byte = 0;
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }
  // True once the server has closed the connection (what it sent is skipped).
  bool closedByServer() {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(kPatience * 1000)) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string framed(const std::string& payload) {
  std::string header(4, '\0');
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) header[static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * (3 - i)));
  return header + payload;
}

class InputMethodServerTest : public ::testing::Test {
 protected:
  testing_support::TempDir temp;  // first: the paths below are made from it
  std::string folder = temp.file("run");
  std::string socketPath = InputMethodServer::socketPath(folder, kName);
  std::unique_ptr<InputMethodClient> connect(std::shared_ptr<TextStub> text) {
    return InputMethodClient::connect(folder, kName, std::move(text), kPatience);
  }
  Journal journal;
};

TEST_F(InputMethodServerTest, AClientTalksToItsOwnController) {
  ServerThread thread(folder, journal);
  ASSERT_EQ(thread.server().status(), InputMethodServer::Status::listening) << thread.server().failureReason();
  EXPECT_EQ(thread.server().socketPath(), socketPath);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  auto text = std::make_shared<TextStub>();
  auto client = connect(text);
  ASSERT_TRUE(client);
  EXPECT_TRUE(client->activate());
  EXPECT_EQ(client->recognizedEvents(), maskBit(EventType::keyDown));
  EXPECT_EQ(client->keyDown(0, 0, "a"), true);
  EXPECT_EQ(text->marked, "ㅁ");
  EXPECT_EQ(text->markedSelection, (TextRange{1, 0}));
  EXPECT_FALSE(text->underlined);
  // Questions asked in the middle of a key are answered before its answer.
  EXPECT_EQ(client->keyDown(1, 0, "s"), true);
  EXPECT_EQ(text->inserted, "0,1 7,0 12");
  EXPECT_EQ(client->keyDown(2, keys::commandFlag, "d"), false);
  EXPECT_TRUE(client->commitComposition());
  EXPECT_TRUE(client->deactivate());
  EXPECT_EQ(journal.take(),
            (std::vector<std::string>{"1 activate", "1 key 0", "1 key 1", "1 key 2", "1 commit", "1 deactivate"}));
}

TEST_F(InputMethodServerTest, MenuChoicesActOnTheServersOwnCopyOfTheMenu) {
  ServerThread thread(folder, journal);
  auto client = connect(std::make_shared<TextStub>());
  EXPECT_TRUE(client->chooseMenuItem(0));  // no menu asked for yet: answered, ignored
  EXPECT_TRUE(journal.take().empty());
  const auto menu = client->menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title, "Menu");
  ASSERT_EQ(menu->items.size(), 5u);
  EXPECT_TRUE(menu->items[0].checked);
  EXPECT_TRUE(menu->items[1].isSeparator());
  EXPECT_FALSE(menu->items[2].enabled);
  for (std::size_t index : {0u, 1u, 2u, 3u, 4u, 9u}) EXPECT_TRUE(client->chooseMenuItem(index)) << index;
  // The separator, the heading, the disabled item and a stray index do nothing.
  EXPECT_EQ(journal.take(), (std::vector<std::string>{"1 toggle:", "1 pick: 5"}));
}

TEST_F(InputMethodServerTest, EveryClientGetsAControllerOfItsOwn) {
  ServerThread thread(folder, journal);
  auto first = connect(std::make_shared<TextStub>());
  auto second = connect(std::make_shared<TextStub>());
  EXPECT_TRUE(first->activate());
  EXPECT_EQ(second->keyDown(2, 0, "d"), false);
  EXPECT_EQ(first->keyDown(2, 0, "d"), false);
  EXPECT_EQ(journal.take(), (std::vector<std::string>{"1 activate", "2 key 2", "1 key 2"}));
  EXPECT_EQ(thread.connections(), 2u);
  // A client that goes away while active is deactivated.
  first.reset();
  while (thread.connections() != 1u) std::this_thread::yield();
  EXPECT_EQ(journal.take(), (std::vector<std::string>{"1 deactivate"}));
}

TEST_F(InputMethodServerTest, WhatAClientSentBeforeItLeftIsStillHandled) {
  ServerThread thread(folder, journal);
  {
    // The server's loop is held while the client asks and leaves, so that
    // its requests and the end of its stream reach the server in one read.
    const auto held = thread.hold();
    RawPeer leaving(socketPath);
    ASSERT_TRUE(leaving.connected());
    leaving.send(framed(R"({"kind": "activate", "id": 1})") +
                 framed(R"({"kind": "keyDown", "id": 2, "keyCode": 0, "flags": 0, "characters": "a"})"));
  }  // the client is gone before the loop is let go
  // A client that comes after: once it is answered, the one before has been
  // read, served and let go.
  auto after = connect(std::make_shared<TextStub>());
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->activate());
  EXPECT_EQ(thread.connections(), 1u);
  std::vector<std::string> first;
  for (const std::string& line : journal.take()) {
    if (line.starts_with("1 ")) first.push_back(line);
  }
  // Handled in order, then deactivated as any client that goes away.
  EXPECT_EQ(first, (std::vector<std::string>{"1 activate", "1 key 0", "1 deactivate"}));
}

TEST_F(InputMethodServerTest, OnlyPlainFileNamesNameAConnection) {
  for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                  std::string("../escape"), std::string("a\0b", 3), std::string(100, 'n')}) {
    ServerThread thread(folder, journal, name);
    EXPECT_EQ(thread.server().status(), InputMethodServer::Status::invalidName);
  }
  EXPECT_FALSE(fs::exists(temp.file("escape.socket")));
  for (const char* name : {"net.pommelfield.pommelbox.inputmethod.Korean_Connection", "a", ".hidden"}) {
    ServerThread thread(folder, journal, name);
    EXPECT_EQ(thread.server().status(), InputMethodServer::Status::listening) << name;
  }
}

TEST_F(InputMethodServerTest, AStaleSocketIsReplacedAndNothingElseIs) {
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  {
    // A server that died without cleaning up.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  ServerThread live(folder, journal);
  EXPECT_EQ(live.server().status(), InputMethodServer::Status::listening) << live.server().failureReason();
  ServerThread second(folder, journal);
  EXPECT_EQ(second.server().status(), InputMethodServer::Status::refused);
  EXPECT_TRUE(connect(std::make_shared<TextStub>())->activate());

  const std::string other = InputMethodServer::socketPath(folder, "Other");
  std::ofstream(other) << "keep me";
  ServerThread refused(folder, journal, "Other");
  EXPECT_EQ(refused.server().status(), InputMethodServer::Status::refused);
  EXPECT_TRUE(fs::is_regular_file(other));

  fs::permissions(folder, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
  ServerThread open(folder, journal, "Third");
  EXPECT_EQ(open.server().status(), InputMethodServer::Status::refused);
}

TEST_F(InputMethodServerTest, ABadMessageClosesThatConnectionOnly) {
  ServerThread thread(folder, journal);
  auto good = connect(std::make_shared<TextStub>());
  ASSERT_TRUE(good->activate());
  const std::string bad[] = {
      std::string("\0\0\0\0", 4),
      std::string("\0\x01\0\x01", 4) + std::string(10, 'x'),
      framed("not json"),
      framed(R"({"kind": "keyDown", "id": 1, "keyCode": "0", "flags": 0, "characters": "a"})"),
      framed(R"({"kind": "reply", "id": 1})"),
      framed(R"({"kind": "insertText", "text": "a", "replacement": [0, 0]})"),
  };
  for (const std::string& bytes : bad) {
    RawPeer peer(socketPath);
    ASSERT_TRUE(peer.connected());
    peer.send(bytes);
    EXPECT_TRUE(peer.closedByServer());
  }
  EXPECT_EQ(good->keyDown(2, 0, "d"), false);
  EXPECT_TRUE(good->isConnected());
}

TEST_F(InputMethodServerTest, AClientThatPilesUpRequestsIsDropped) {
  ServerThread thread(folder, journal);
  RawPeer flood(socketPath);
  std::string burst;
  for (int i = 1; i <= 100; ++i) burst += framed(R"({"kind": "recognizedEvents", "id": )" + std::to_string(i) + "}");
  flood.send(burst);
  EXPECT_TRUE(flood.closedByServer());
  EXPECT_TRUE(connect(std::make_shared<TextStub>())->activate());
}

TEST_F(InputMethodServerTest, AClientThatKeepsTheServerWaitingIsDropped) {
  ServerThread thread(folder, journal, kName, 0.05);
  auto good = connect(std::make_shared<TextStub>());
  {
    RawPeer halfway(socketPath);
    halfway.send(framed(R"({"kind": "activate", "id": 1})").substr(0, 7));
    EXPECT_TRUE(halfway.closedByServer());
  }
  {
    // Asks for key 1, then never answers the server's questions.
    RawPeer mute(socketPath);
    mute.send(framed(R"({"kind": "keyDown", "id": 1, "keyCode": 1, "flags": 0, "characters": "s"})"));
    EXPECT_TRUE(mute.closedByServer());
  }
  EXPECT_EQ(good->keyDown(2, 0, "d"), false);
}

TEST_F(InputMethodServerTest, ClientsThatDoNotReadAreDroppedAndHoldUpNoOne) {
  // Were the server to wait for room in a client's socket, it would wait
  // far longer than the good client does for its answers.
  ServerThread thread(folder, journal, kName, 3600.0);
  auto text = std::make_shared<TextStub>();
  auto good = connect(text);
  ASSERT_TRUE(good->activate());
  std::vector<std::unique_ptr<RawPeer>> silent;
  for (int i = 0; i < 3; ++i) silent.push_back(std::make_unique<RawPeer>(socketPath));
  std::vector<bool> dropped(silent.size(), false);
  const std::string key = framed(R"({"kind": "keyDown", "id": 1, "keyCode": 0, "flags": 0, "characters": "a"})");

  // Each key sends them a marked text and an answer they never read, until
  // what waits for them passes the bound; the good client types meanwhile.
  for (int round = 0; round < 100000 && std::count(dropped.begin(), dropped.end(), false) > 0; ++round) {
    for (std::size_t i = 0; i < silent.size(); ++i) {
      if (!dropped[i]) dropped[i] = !silent[i]->offer(key);
    }
    text->marked.clear();
    ASSERT_EQ(good->keyDown(0, 0, "a"), true) << "round " << round;
    ASSERT_EQ(text->marked, "ㅁ");
  }
  EXPECT_EQ(std::count(dropped.begin(), dropped.end(), true), 3);
  EXPECT_EQ(thread.connections(), 1u);
  EXPECT_TRUE(good->isConnected());
}

TEST_F(InputMethodServerTest, AtTheLimitTheClientIdleLongestMakesRoom) {
  std::unique_ptr<ServerThread> thread;
  {
    // The limit follows the open-file limit at start: half of it.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    rlimit lowered = previous;
    lowered.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    thread = std::make_unique<ServerThread>(folder, journal);
    ::setrlimit(RLIMIT_NOFILE, &previous);
  }
  const std::size_t limit = thread->server().connectionLimit();
  EXPECT_EQ(limit, 32u);

  // The good client connects first and types while the others come.
  auto text = std::make_shared<TextStub>();
  auto good = connect(text);
  ASSERT_TRUE(good->activate());
  std::vector<std::unique_ptr<RawPeer>> idle;
  for (std::size_t i = 0; i < limit + 8; ++i) {
    idle.push_back(std::make_unique<RawPeer>(socketPath));
    ASSERT_TRUE(idle.back()->connected());
    // Answered once the server has taken the newcomer in.
    ASSERT_EQ(good->keyDown(0, 0, "a"), true) << i;
  }
  EXPECT_EQ(thread->connections(), limit);
  // The first nine were idle longest: the good client had typed since.
  for (std::size_t i = 0; i < idle.size(); ++i) {
    if (i < 9) {
      EXPECT_TRUE(idle[i]->closedByServer()) << i;
    } else {
      EXPECT_TRUE(idle[i]->keptByServer()) << i;
    }
  }
  EXPECT_TRUE(good->isConnected());
}

TEST_F(InputMethodServerTest, RandomAndTruncatedFramesNeverStopTheServer) {
  ServerThread thread(folder, journal);
  std::mt19937 rng(20);
  const std::string valid = framed(R"({"kind": "keyDown", "id": 1, "keyCode": 2, "flags": 0, "characters": "d"})");
  for (int i = 0; i < 60; ++i) {
    RawPeer peer(socketPath);
    std::string bytes = i % 2 == 0 ? valid.substr(0, rng() % valid.size()) : std::string(rng() % 64, '\0');
    if (i % 2 == 1) {
      for (char& c : bytes) c = static_cast<char>(rng() % 256);
    }
    peer.send(bytes);
  }
  auto good = connect(std::make_shared<TextStub>());
  ASSERT_TRUE(good);
  EXPECT_EQ(good->keyDown(2, 0, "d"), false);
}

// Whoever listens at the input method's path as another user took its
// place: an application's connection tells it nothing, not even that it
// would like to type.
TEST_F(InputMethodServerTest, AClientTellsNothingToAListenerOfAnotherUser) {
  if (!testing_support::canPlayOtherUsers()) GTEST_SKIP() << "needs root to listen as another user";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const uid_t other = testing_support::unusedUserID(0);
  testing_support::ForeignListener listener(socketPath, other);
  const testing_support::CapturedLog log("InputMethodClient");
  EXPECT_EQ(connect(std::make_shared<TextStub>()), nullptr);
  EXPECT_EQ(listener.heard(), (testing_support::ForeignListener::Heard{1, 0})) << "connected, sent nothing";
  EXPECT_EQ(log.count("sent nothing to the input method: refused " + socketPath +
                      ": it is served by another user (uid " + std::to_string(other) + ")"),
            1u)
      << log.text();
}

TEST_F(InputMethodServerTest, PeersOfAnotherUserAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can play another user";
  ServerThread thread(folder, journal);
  ::chmod(temp.path().c_str(), 0755);
  ::chmod(folder.c_str(), 0755);  // let the other user reach the socket at all
  ::chmod(socketPath.c_str(), 0777);
  const std::string hello = framed(R"({"kind": "activate", "id": 1})");
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setuid(65534) != 0) ::_exit(2);
    RawPeer peer(socketPath);
    if (!peer.connected()) ::_exit(3);
    peer.send(hello);
    ::_exit(peer.closedByServer() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::chmod(folder.c_str(), 0700);
  EXPECT_TRUE(journal.take().empty());
}

}  // namespace
}  // namespace platform
