#include "Platform/Foundation/DistributedNotificationCenter.h"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Support/CapturedLog.h"
#include "Support/TempDir.h"

namespace platform::distributed_notification_center_tests {
namespace {

namespace fs = std::filesystem;
using Status = DistributedNotificationCenter::Status;

// Real delivery crosses a socket and a thread, so these waits are real, but
// bounded and generous; nothing asserts on how long they took.
constexpr double kPatience = 30.0;

bool runUntilTrue(RunLoop& loop, const std::function<bool()>& done) {
  auto giveUp = loop.addTimer(kPatience, false, [&loop] { loop.stop(); });
  const bool finished = loop.run(done) == RunLoop::RunResult::finished;
  giveUp->invalidate();
  return finished;
}

unsigned modeOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<unsigned>(st.st_mode & 07777);
}

std::vector<std::string> socketsIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (item.path().extension() == ".sock") found.push_back(item.path().string());
  }
  return found;
}

int exitStatusOf(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const PlistValue::Dictionary kState{
    {"mode", "korean"},
    {"enabled", true},
    {"count", 42},
    {"ratio", 0.5},
    {"blob", PlistValue::Data{0, 1, 254, 255}},
    {"list", PlistValue::Array{"a", 1, false}},
    {"nested", PlistValue::Dictionary{{"empty", PlistValue::Dictionary{}}}},
};

class DistributedNotificationCenterTest : public ::testing::Test {
 protected:
  testing_support::TempDir temp;
  std::string folder = temp.file("notifications");
  RunLoop loop;

  DistributedNotificationCenter::Options options() { return {folder, &loop}; }
};

TEST_F(DistributedNotificationCenterTest, CreatesItsFolderPrivate) {
  DistributedNotificationCenter center{options()};
  EXPECT_EQ(center.status(), Status::ready) << center.failureReason();
  EXPECT_EQ(center.folder(), folder);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_TRUE(socketsIn(folder).empty());  // posting alone binds nothing
  EXPECT_TRUE(center.post("hello"));
  auto token = center.addObserver("hello", std::nullopt, [](const DistributedNotification&) {});
  EXPECT_EQ(socketsIn(folder).size(), 1u);
}

TEST_F(DistributedNotificationCenterTest, RefusesAFolderOthersCouldReach) {
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> make;  // false: not possible here
    const char* reason;
  };
  const std::vector<Case> cases{
      {"group and others may read",
       [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0755) == 0; }, "mode 0755"},
      {"group may enter",
       [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0710) == 0; }, "mode 0710"},
      {"others may write",
       [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0702) == 0; }, "mode 0702"},
      {"a symbolic link",
       [this](const std::string& p) {
         return mkdir(temp.file("real").c_str(), 0700) == 0 && symlink(temp.file("real").c_str(), p.c_str()) == 0;
       },
       "not a directory"},
      {"a plain file", [](const std::string& p) { return std::ofstream(p).good(); }, "not a directory"},
      {"another owner",
       [](const std::string& p) {
         return geteuid() == 0 && mkdir(p.c_str(), 0700) == 0 && chown(p.c_str(), 65534, 65534) == 0;
       },
       "another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::remove_all(temp.file("real"), ec);
    if (!c.make(folder)) {
      if (std::string(c.what) == "another owner") continue;  // needs root to set up
      FAIL() << "could not set up the case";
    }
    const unsigned before = modeOf(folder);
    std::vector<LogRecord> logged;
    auto previousSink = setLogSink([&](const LogRecord& r) { logged.push_back(r); });
    DistributedNotificationCenter center{options()};
    setLogSink(previousSink);
    EXPECT_EQ(center.status(), Status::refused);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, LogLevel::error);
    EXPECT_EQ(logged[0].message, "distributed notifications off: " + center.failureReason());
    EXPECT_NE(center.failureReason().find(c.reason), std::string::npos) << center.failureReason();
    EXPECT_FALSE(center.post("hello"));
    auto token = center.addObserver("hello", std::nullopt, [](const DistributedNotification&) {});
    EXPECT_FALSE(token.isActive());
    EXPECT_EQ(modeOf(folder), before);  // refused, not repaired behind the user's back
  }
}

TEST_F(DistributedNotificationCenterTest, AFolderThatCannotBeMadeIsAFailureNotARefusal) {
  DistributedNotificationCenter center{{temp.file(std::string(300, 'n')), &loop}};
  EXPECT_EQ(center.status(), Status::failed);
  EXPECT_FALSE(center.post("hello"));
}

TEST_F(DistributedNotificationCenterTest, MissingFoldersAreMadePrivate) {
  DistributedNotificationCenter center{{temp.file("run/notifications"), &loop}};
  EXPECT_EQ(center.status(), Status::ready) << center.failureReason();
  EXPECT_EQ(modeOf(temp.file("run")), 0700u);
  EXPECT_EQ(modeOf(temp.file("run/notifications")), 0700u);
}

TEST(DistributedNotificationFolderTest, DefaultFolderFollowsTheRuntimeDirectory) {
  testing_support::TempDir runtime;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  const std::string fallback = "/tmp/pommelbox-" + std::to_string(getuid()) + "/notifications";

  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(DistributedNotificationCenter::defaultFolder(), runtime.path() + "/pommelbox/notifications");
  {
    RunLoop loop;
    DistributedNotificationCenter center{{"", &loop}};
    EXPECT_EQ(center.status(), Status::ready) << center.failureReason();
    EXPECT_EQ(modeOf(runtime.path() + "/pommelbox"), 0700u);
    EXPECT_EQ(modeOf(runtime.path() + "/pommelbox/notifications"), 0700u);
  }
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(DistributedNotificationCenter::defaultFolder(), fallback);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(DistributedNotificationCenter::defaultFolder(), fallback);

  if (previous) setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
}

TEST_F(DistributedNotificationCenterTest, DeliversOnItsLoopWithNameAndObjectFilters) {
  DistributedNotificationCenter center{options()};
  std::vector<std::string> log;
  std::vector<DistributedNotification> states;
  bool sawMarker = false;
  std::thread::id deliveredOn;
  auto state = center.addObserver("net.pommelfield.pommelime.state", std::nullopt, [&](const auto& n) {
    states.push_back(n);
    deliveredOn = std::this_thread::get_id();
  });
  auto fromIme = center.addObserver("", std::string("ime"), [&](const auto& n) { log.push_back("ime:" + n.name); });
  auto marker = center.addObserver("marker", std::nullopt, [&](const auto&) { sawMarker = true; });

  ASSERT_TRUE(center.post("net.pommelfield.pommelime.state", std::nullopt, kState));
  ASSERT_TRUE(center.post("net.pommelfield.pommelime.state", std::string("ime")));
  ASSERT_TRUE(center.post("other", std::string("app")));
  ASSERT_TRUE(center.post("marker"));
  EXPECT_TRUE(states.empty());  // never synchronous: observers run on the loop

  ASSERT_TRUE(runUntilTrue(loop, [&] { return sawMarker; }));
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0], (DistributedNotification{"net.pommelfield.pommelime.state", std::nullopt, kState}));
  EXPECT_EQ(states[1], (DistributedNotification{"net.pommelfield.pommelime.state", "ime", std::nullopt}));
  EXPECT_EQ(log, std::vector<std::string>{"ime:net.pommelfield.pommelime.state"});
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(DistributedNotificationCenterTest, RemovedObserverAndDestroyedCentreStopDelivery) {
  auto center = std::make_unique<DistributedNotificationCenter>(options());
  int removedCalls = 0;
  bool sawMarker = false;
  auto removed = center->addObserver("n", std::nullopt, [&](const auto&) { ++removedCalls; });
  auto marker = center->addObserver("marker", std::nullopt, [&](const auto&) { sawMarker = true; });
  removed.cancel();
  center->post("n");
  center->post("marker");
  ASSERT_TRUE(runUntilTrue(loop, [&] { return sawMarker; }));
  EXPECT_EQ(removedCalls, 0);

  // A datagram already handed to the loop is dropped once the centre is gone,
  // and the centre takes its socket with it.
  sawMarker = false;
  center->post("marker");
  center.reset();
  loop.runUntil(loop.now() + 0.05);
  EXPECT_FALSE(sawMarker);
  EXPECT_TRUE(socketsIn(folder).empty());
}

TEST_F(DistributedNotificationCenterTest, EveryObservingCentreReceivesEachPost) {
  DistributedNotificationCenter app{options()};
  DistributedNotificationCenter ime{options()};
  int appCount = 0;
  int imeCount = 0;
  auto a = app.addObserver("net.pommelfield.pommelime.stateRequest", std::nullopt, [&](const auto&) { ++appCount; });
  auto b = ime.addObserver("net.pommelfield.pommelime.stateRequest", std::nullopt, [&](const auto&) { ++imeCount; });
  EXPECT_EQ(socketsIn(folder).size(), 2u);
  ASSERT_TRUE(app.post("net.pommelfield.pommelime.stateRequest"));
  ASSERT_TRUE(runUntilTrue(loop, [&] { return appCount == 1 && imeCount == 1; }));
}

TEST_F(DistributedNotificationCenterTest, StaleSocketsAreRemovedAndOtherFilesLeftAlone) {
  DistributedNotificationCenter center{options()};
  ASSERT_EQ(center.status(), Status::ready);
  const std::string stale = folder + "/4242-dead.sock";
  {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, stale.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);  // its process "crashed": the file stays, nobody listens
  }
  std::ofstream(folder + "/notes.txt") << "mine";
  ASSERT_TRUE(fs::exists(stale));
  EXPECT_TRUE(center.post("hello"));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
}

TEST_F(DistributedNotificationCenterTest, SizeCapIsEnforcedOnTheEncodedNotification) {
  DistributedNotificationCenter center{options()};
  std::vector<std::size_t> received;
  auto token = center.addObserver("big", std::nullopt,
                                  [&](const auto& n) { received.push_back(n.userInfo->at("text").text()->size()); });
  const std::size_t cap = DistributedNotificationCenter::maximumDatagramSize;
  const std::string envelope = R"({"name":"big","userInfo":{"text":""}})";
  EXPECT_TRUE(
      center.post("big", std::nullopt, PlistValue::Dictionary{{"text", std::string(cap - envelope.size(), 'x')}}));
  EXPECT_FALSE(
      center.post("big", std::nullopt, PlistValue::Dictionary{{"text", std::string(cap - envelope.size() + 1, 'x')}}));
  ASSERT_TRUE(runUntilTrue(loop, [&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::size_t>{cap - envelope.size()});
}

TEST_F(DistributedNotificationCenterTest, ChildPostsParentObserves) {
  DistributedNotificationCenter center{options()};
  std::vector<DistributedNotification> seen;
  auto token =
      center.addObserver("net.pommelfield.pommelime.state", std::nullopt, [&](const auto& n) { seen.push_back(n); });
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RunLoop childLoop;
    DistributedNotificationCenter poster{{folder, &childLoop}};
    _exit(poster.post("net.pommelfield.pommelime.state", std::nullopt, kState) ? 0 : 1);
  }
  EXPECT_EQ(exitStatusOf(child), 0);
  ASSERT_TRUE(runUntilTrue(loop, [&] { return !seen.empty(); }));
  EXPECT_EQ(seen[0].userInfo, kState);
}

TEST_F(DistributedNotificationCenterTest, ParentPostsChildObserves) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RunLoop childLoop;
    DistributedNotificationCenter observer{{folder, &childLoop}};
    std::optional<DistributedNotification> got;
    auto token =
        observer.addObserver("net.pommelfield.pommelime.command", std::nullopt, [&](const auto& n) { got = n; });
    if (!runUntilTrue(childLoop, [&] { return got.has_value(); })) _exit(2);
    _exit(got->userInfo == kState && got->object == std::nullopt ? 0 : 3);
  }
  // Post once the child listens: its socket carries its pid.
  const std::string prefix = std::to_string(child) + "-";
  const double giveUp = systemUptime() + kPatience;
  bool listening = false;
  while (!listening && systemUptime() < giveUp) {
    if (fs::exists(folder)) {
      for (const auto& path : socketsIn(folder)) {
        if (fs::path(path).filename().string().rfind(prefix, 0) == 0) listening = true;
      }
    }
    if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(listening);
  DistributedNotificationCenter center{options()};
  EXPECT_TRUE(center.post("net.pommelfield.pommelime.command", std::nullopt, kState));
  EXPECT_EQ(exitStatusOf(child), 0);
}

TEST_F(DistributedNotificationCenterTest, DatagramFromAnotherUserIsDropped) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
  DistributedNotificationCenter center{options()};
  std::vector<std::string> names;
  auto token = center.addObserver("", std::nullopt, [&](const auto& n) { names.push_back(n.name); });
  const auto sockets = socketsIn(folder);
  ASSERT_EQ(sockets.size(), 1u);
  // Open the door the folder's mode normally keeps shut, to see the second lock.
  ASSERT_EQ(chmod(temp.path().c_str(), 0711), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
  ASSERT_EQ(chmod(sockets[0].c_str(), 0777), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, sockets[0].c_str());
    const std::string forged = R"({"name":"net.pommelfield.pommelime.command","userInfo":{}})";
    const auto sent =
        sendto(fd, forged.data(), forged.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    _exit(sent == static_cast<ssize_t>(forged.size()) ? 0 : 3);
  }
  ASSERT_EQ(exitStatusOf(child), 0);  // the datagram did reach the socket
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  // Datagrams on one socket arrive in order: once ours is in, theirs was read.
  ASSERT_TRUE(center.post("marker"));
  ASSERT_TRUE(runUntilTrue(loop, [&] { return !names.empty(); }));
  EXPECT_EQ(names, std::vector<std::string>{"marker"});
}

// A socket of the test's own in the centre's folder, speaking the wire form
// directly.
class RawPeer {
 public:
  RawPeer() : fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~RawPeer() { close(fd_); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool bind(const std::string& path) {
    sockaddr_un address = addressOf(path);
    return ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  // Blocking unless `wait` is false; true when the datagram went.
  bool send(const std::string& path, const std::string& datagram, bool wait = true) {
    sockaddr_un address = addressOf(path);
    return sendto(fd_, datagram.data(), datagram.size(), wait ? 0 : MSG_DONTWAIT,
                  reinterpret_cast<const sockaddr*>(&address), sizeof address) == static_cast<ssize_t>(datagram.size());
  }
  // Reads, without waiting, every datagram that waits in this socket.
  void drain() {
    while (receive()) {}
  }
  // Reads one datagram without waiting; none when nothing waits.
  std::optional<std::string> receive() {
    std::string buffer(maximumDatagram, '\0');
    const ssize_t got = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(got));
    return buffer;
  }
  // Bytes this socket sent that no receiver has read yet.
  int unread() const {
    int bytes = 0;
    return ioctl(fd_, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
  }

 private:
  static sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
  }
  static constexpr std::size_t maximumDatagram = DistributedNotificationCenter::maximumDatagramSize;
  int fd_;
};

// Fills the queue of the socket at `path` until a sender of its own finds
// no room in it: full, whichever of the system's bounds (datagrams per
// queue, bytes per sender) comes first. What it sends is JSON but no
// notification.
void fillQueueOf(const std::string& path) {
  for (;;) {
    RawPeer filler;
    std::size_t sent = 0;
    while (filler.send(path, "[0]", /*wait=*/false)) ++sent;
    if (sent == 0) return;
  }
}

// Whether the thread `tid` of this process waits in sendto(2).
bool waitsToSend(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return (file >> number) && number == SYS_sendto;
}

std::string wire(const std::string& name, std::size_t padding) {
  return PlistValue(PlistValue::Dictionary{{"name", name},
                                           {"userInfo", PlistValue::Dictionary{{"pad", std::string(padding, 'x')}}}})
      .toJSON();
}

// 30,000 notifications of 8 KB arrive while the run loop is busy: what waits
// for it stays within the bounds, the newest are kept, and the log counts
// the rest.
TEST_F(DistributedNotificationCenterTest, AFloodWhileTheLoopIsBusyStaysBounded) {
  struct Case {
    std::size_t count, padding, maximumCount, maximumBytes;
  };
  for (const Case c : {Case{30000, 8192, 1024, 256 * 1024}, Case{3000, 10, 100, 4 * 1024 * 1024}}) {
    SCOPED_TRACE(c.padding);
    testing_support::CapturedLog log("DistributedNotifications");
    DistributedNotificationCenter::Options limited = options();
    limited.maximumPendingCount = c.maximumCount;
    limited.maximumPendingBytes = c.maximumBytes;
    DistributedNotificationCenter center{limited};
    std::vector<std::string> names;
    std::size_t bytes = 0;
    auto token = center.addObserver("", std::nullopt, [&](const DistributedNotification& n) {
      names.push_back(n.name);
      bytes += wire(n.name, c.padding).size();
    });
    const auto sockets = socketsIn(folder);
    ASSERT_EQ(sockets.size(), 1u);

    RawPeer flood;
    for (std::size_t i = 0; i < c.count; ++i) ASSERT_TRUE(flood.send(sockets[0], wire(std::to_string(i), c.padding)));
    // Everything sent has been read off the socket before the loop runs.
    for (int spins = 0; flood.unread() != 0 && spins < 30000; ++spins) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(flood.unread(), 0);
    const std::string last = std::to_string(c.count - 1);
    ASSERT_TRUE(runUntilTrue(loop, [&] { return !names.empty() && names.back() == last; }));

    // The reader may still have held the last one while the first batch went.
    const std::size_t one = wire(last, c.padding).size();
    EXPECT_LE(names.size(), c.maximumCount + 1);
    EXPECT_LE(bytes, c.maximumBytes + one);
    EXPECT_GE(bytes + one, std::min(c.maximumBytes, c.maximumCount * one));
    for (std::size_t k = 1; k < names.size(); ++k) EXPECT_EQ(std::stoul(names[k]), std::stoul(names[k - 1]) + 1);
    std::size_t dropped = 0;
    for (const LogRecord& r : log.records()) {
      const std::string prefix = "dropped ";
      ASSERT_EQ(r.message.rfind(prefix, 0), 0u) << r.message;
      dropped += std::stoul(r.message.substr(prefix.size()));
    }
    EXPECT_EQ(dropped + names.size(), c.count);
  }
}

// A same-user peer that never reads used to hold every post for 0.25 s;
// later it was skipped, and every post claimed a delivery that never
// happened.
TEST_F(DistributedNotificationCenterTest, APeerThatNeverReadsIsReportedOncePerBurst) {
  testing_support::CapturedLog log("DistributedNotifications");
  DistributedNotificationCenter center{options()};
  std::vector<std::string> names;
  auto token = center.addObserver("", std::nullopt, [&](const DistributedNotification& n) { names.push_back(n.name); });
  const std::string deafPath = folder + "/99999-deaf.sock";
  RawPeer deaf;
  ASSERT_TRUE(deaf.bind(deafPath));
  const auto fill = [&] { fillQueueOf(deafPath); };
  fill();

  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_FALSE(center.post(std::to_string(i))) << "the deaf peer missed it";
    // The listening peer gets every one.
    ASSERT_TRUE(runUntilTrue(loop, [&] { return names.size() == i + 1; }));
  }
  EXPECT_EQ(log.count("did not reach 99999-deaf.sock"), 1u) << log.text();

  // It reads again: the burst is over, and the next one is told afresh.
  deaf.drain();
  EXPECT_TRUE(center.post("heard"));
  fill();
  EXPECT_FALSE(center.post("missed"));
  EXPECT_EQ(log.count("did not reach 99999-deaf.sock"), 2u) << log.text();
}

// A same-user process that floods a peer with blocking sends got all of its
// datagrams through, while only about half of the posts made meanwhile
// arrived, each of them answered as sent. The peer here reads only when the
// test tells it to, so every post meets a full socket on any machine.
TEST_F(DistributedNotificationCenterTest, DuringAFloodPostsWaitForRoomAndEveryLostOneIsReported) {
  testing_support::CapturedLog log("DistributedNotifications");
  DistributedNotificationCenter::Options patient = options();
  patient.postPatience = kPatience;
  DistributedNotificationCenter poster{patient};  // makes the folder
  const std::string peerPath = folder + "/99999-peer.sock";
  RawPeer peer;
  ASSERT_TRUE(peer.bind(peerPath));
  std::vector<std::string> received;
  const auto readOne = [&] {
    auto datagram = peer.receive();
    if (datagram) received.push_back(std::move(*datagram));
    return datagram.has_value();
  };

  // The flood takes every slot the peer frees, with sends that wait.
  std::atomic<bool> flooding{true};
  std::atomic<bool> floodEnded{false};
  std::thread flood([&] {
    RawPeer raw;
    while (flooding) raw.send(peerPath, "[1]");
    floodEnded = true;
  });
  constexpr int kPosts = 5;
  for (int i = 0; i < kPosts; ++i) {
    SCOPED_TRACE(i);
    fillQueueOf(peerPath);
    std::atomic<pid_t> postingThread{0};
    std::atomic<bool> answered{false};
    bool sent = false;
    std::thread posting([&] {
      postingThread = gettid();
      sent = poster.post("post " + std::to_string(i));
      answered = true;
    });
    // The peer reads nothing until the post waits for room in its socket.
    const double giveUp = systemUptime() + kPatience;
    while (!answered && !(postingThread != 0 && waitsToSend(postingThread)) && systemUptime() < giveUp) {
      std::this_thread::yield();
    }
    EXPECT_FALSE(answered) << "a post to a full socket waits for room";
    // Then it reads one datagram at a time; the flood competes for each
    // slot, and the post gets one in the end.
    while (!answered && systemUptime() < giveUp) {
      readOne();
      std::this_thread::yield();
    }
    posting.join();
    EXPECT_TRUE(sent);
  }
  flooding = false;
  while (!floodEnded) {
    readOne();
    std::this_thread::yield();
  }
  flood.join();
  EXPECT_EQ(log.count("did not reach"), 0u) << log.text();

  // A peer that reads no more: each post waits its patience, answers
  // false and sends nothing; the log names the peer once for the burst.
  DistributedNotificationCenter hasty{options()};
  fillQueueOf(peerPath);
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hasty.post("lost " + std::to_string(i)));
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited.count(), DistributedNotificationCenter::defaultPostPatience);
    EXPECT_LT(waited.count(), kPatience) << "it gives up";
  }
  EXPECT_EQ(log.count("did not reach 99999-peer.sock"), 1u) << log.text();

  // What the peer got: every post answered as sent, once and in order, and
  // none of the lost ones.
  while (readOne()) {}
  std::vector<std::string> posts;
  for (const std::string& datagram : received) {
    const auto value = PlistValue::fromJSON(datagram);
    if (value && value->dictionary() != nullptr) posts.push_back(*value->member("name")->text());
  }
  std::vector<std::string> expected;
  for (int i = 0; i < kPosts; ++i) expected.push_back("post " + std::to_string(i));
  EXPECT_EQ(posts, expected);
}

// A process killed (or crashed) left its socket behind for ever, one per
// crash.
TEST_F(DistributedNotificationCenterTest, AtStartSocketsOfProcessesThatEndedAreRemovedAndNothingElse) {
  { DistributedNotificationCenter first{options()}; }  // makes the folder
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RunLoop childLoop;
    DistributedNotificationCenter observer{{folder, &childLoop}};
    auto token = observer.addObserver("", std::nullopt, [](const auto&) {});
    const char byte = token.isActive() ? 1 : 0;
    [[maybe_unused]] auto written = write(ready[1], &byte, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, 1);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);

  const std::string dead = std::to_string(child);
  std::vector<std::string> leftBehind;
  for (const auto& path : socketsIn(folder)) {
    if (fs::path(path).filename().string().rfind(dead + "-", 0) == 0) leftBehind.push_back(path);
  }
  ASSERT_EQ(leftBehind.size(), 1u);

  const auto plantSocket = [](const std::string& path) {
    RawPeer gone;
    return gone.bind(path);  // closed at once: nobody listens there
  };
  const std::string elsewhere = temp.file("elsewhere.sock");
  ASSERT_TRUE(plantSocket(elsewhere));
  struct Kept {
    std::string name;
    std::function<bool(const std::string&)> make;
  };
  const std::vector<Kept> kept{
      {"1-0123456789abcdef.sock", plantSocket},  // a process that runs
      {dead + "-0123456789abcdef.sock", [](const std::string& p) { return std::ofstream(p).good(); }},
      {dead + "-fedcba9876543210.sock",
       [&](const std::string& p) { return symlink(elsewhere.c_str(), p.c_str()) == 0; }},
      {dead + "-0123456789ABCDEF.sock", plantSocket},
      {dead + "-0123abcd.sock", plantSocket},
      {"0" + dead + "-0123456789abcdef.sock", plantSocket},
      {dead + "-0123456789abcdef.sock.old", plantSocket},
  };
  for (const Kept& k : kept) ASSERT_TRUE(k.make(folder + "/" + k.name)) << k.name;

  DistributedNotificationCenter next{options()};
  EXPECT_FALSE(fs::exists(fs::symlink_status(leftBehind[0])));
  for (const Kept& k : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(folder + "/" + k.name))) << k.name;
  EXPECT_TRUE(fs::exists(elsewhere)) << "a link is not followed";
}

}  // namespace
}  // namespace platform::distributed_notification_center_tests
