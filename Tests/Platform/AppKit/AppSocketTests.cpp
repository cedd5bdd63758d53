#include "Platform/AppKit/AppSocket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Support/AppSocketClient.h"
#include "Support/CapturedLog.h"
#include "Support/ForeignListener.h"
#include "Support/OtherUsers.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

using Peer = testing_support::AppSocketClient;
using testing_support::AppSocketFlood;

std::string frame(char kind, const std::string& payload) { return testing_support::appSocketFrame(kind, payload); }

class AppSocketTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  ManualClock clock;
  RunLoop loop{clock};
  std::vector<std::string> urls;
  int activations = 0;
  std::string path = appSocketPath("net.example.app", dir.path());

  // Connections idle past `idleTimeout` are closed; the tests' own
  // connections may wait long between frames on a loaded machine.
  std::unique_ptr<URLReceiver> receiver(std::string trusted, double idleTimeout = 600.0) {
    return std::make_unique<URLReceiver>(URLReceiver::Options{
        .socketPath = path,
        .trustedSender = std::move(trusted),
        .loop = &loop,
        .onURL = [this](const std::string& url) { urls.push_back(url); },
        .onActivate = [this] { ++activations; },
        .idleTimeout = idleTimeout,
    });
  }
  // This test program plays the Finder extension's host.
  static std::string self() { return bundle::executablePath().value_or(""); }
  // How long a sender waits for an answer that must come: the product's 2 s
  // can pass on a loaded machine before the receiver's thread runs.
  static constexpr double answerPatience = 120.0;
};

TEST_F(AppSocketTest, TheHostsURLsAndTheUsersActivationRequestsReachTheLoopInOrder) {
  EXPECT_EQ(path, dir.file("net.example.app.sock"));
  auto app = receiver(self());
  ASSERT_TRUE(app->isListening()) << app->failureReason();
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_TRUE(openURL("pommelbox://newfile?dir=/tmp&kind=txt", path, answerPatience));
  EXPECT_TRUE(requestActivation(path, answerPatience));
  EXPECT_TRUE(openURL("pommelbox://copypath?path=/tmp", path, answerPatience));
  EXPECT_TRUE(urls.empty()) << "handlers run on the loop";
  loop.runPending();
  EXPECT_EQ(urls,
            (std::vector<std::string>{"pommelbox://newfile?dir=/tmp&kind=txt", "pommelbox://copypath?path=/tmp"}));
  EXPECT_EQ(activations, 1);

  // Several frames on one connection, each answered.
  Peer peer(path);
  ASSERT_TRUE(peer.connected());
  ASSERT_TRUE(peer.write(frame('U', "pommelbox://terminal?dir=/a") + frame('A', "")));
  EXPECT_EQ(peer.answer(), 'k');
  EXPECT_EQ(peer.answer(), 'k');
  loop.runPending();
  EXPECT_EQ(urls.back(), "pommelbox://terminal?dir=/a");
  EXPECT_EQ(activations, 2);

  app.reset();
  EXPECT_NE(lstat(path.c_str(), &st), 0) << "the socket goes with the receiver";
  EXPECT_FALSE(openURL("pommelbox://late", path)) << "nobody listens";
  EXPECT_FALSE(requestActivation(path));
}

TEST_F(AppSocketTest, URLsFromAnyOtherProgramAreRefusedActivationRequestsAreNot) {
  const std::string elsewhere = dir.file("PommelboxFinder");
  std::ofstream(elsewhere) << "not this program";
  for (const std::string& trusted : {elsewhere, std::string(), dir.file("missing")}) {
    auto app = receiver(trusted);
    ASSERT_TRUE(app->isListening());
    EXPECT_FALSE(openURL("pommelbox://newfile?dir=/tmp", path)) << trusted;
    EXPECT_TRUE(requestActivation(path, answerPatience)) << "the same user may always ask";
    loop.runPending();
  }
  EXPECT_TRUE(urls.empty());
  EXPECT_EQ(activations, 3);

  // The host named through a link is the same program.
  const std::string link = dir.file("link");
  ASSERT_EQ(symlink(self().c_str(), link.c_str()), 0);
  auto app = receiver(link);
  EXPECT_TRUE(openURL("pommelbox://newfile?dir=/tmp", path, answerPatience));
}

// Whoever listens at the app's path as another user took the app's place:
// a second launch or the Finder extension's host tells it nothing.
TEST_F(AppSocketTest, SendersTellNothingToAListenerOfAnotherUser) {
  if (!testing_support::canPlayOtherUsers()) GTEST_SKIP() << "needs root to listen as another user";
  const uid_t other = testing_support::unusedUserID(0);
  const std::string socket = appSocketPath(appBundleIdentifier, dir.path());
  testing_support::ForeignListener listener(socket, other);
  const testing_support::CapturedLog log("AppSocket");
  EXPECT_FALSE(openURL("pommelbox://newfile?dir=/home/secret&kind=txt", socket, answerPatience));
  EXPECT_FALSE(requestActivation(socket, answerPatience));
  EXPECT_EQ(listener.heard(), (testing_support::ForeignListener::Heard{2, 0})) << "connected twice, sent nothing";
  EXPECT_EQ(log.count("sent nothing to the app: refused " + socket + ": it is served by another user (uid " +
                      std::to_string(other) + ")"),
            2u)
      << log.text();
}

// The app's own check of its senders, for clients that skip theirs.
TEST_F(AppSocketTest, RequestsFromAnotherUserAreRefused) {
  if (!testing_support::canPlayOtherUsers()) GTEST_SKIP() << "needs root to send as another user";
  auto app = receiver(self());
  ASSERT_TRUE(app->isListening()) << app->failureReason();
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // the other user may reach the socket at all
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const uid_t other = testing_support::unusedUserID(0);
  const std::string frames[] = {frame('U', "pommelbox://newfile?dir=/tmp"), frame('A', "")};
  for (const std::string& bytes : frames) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setresgid(other, other, other) != 0 || setresuid(other, other, other) != 0) _exit(2);
      Peer peer(path);
      if (!peer.connected() || !peer.write(bytes)) _exit(3);
      _exit(peer.answer() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closed without an answer: " << status;
  }
  loop.runPending();
  EXPECT_TRUE(urls.empty());
  EXPECT_EQ(activations, 0);
}

TEST_F(AppSocketTest, ABadFrameClosesItsConnectionOnly) {
  auto app = receiver(self());
  Peer bystander(path);
  ASSERT_TRUE(bystander.write(frame('U', "pommelbox://new")));
  ASSERT_EQ(bystander.answer(), 'k');

  const std::string oversized = std::string{'U', 0, 0x40, 0, 1};  // a length of 4 MiB + 1
  const std::vector<std::string> bad{
      frame('X', "pommelbox://x"),      // unknown kind
      frame('U', ""),                   // a URL of nothing
      frame('A', "pommelbox://front"),  // an activation with a payload
      oversized,
  };
  for (const std::string& bytes : bad) {
    Peer peer(path);
    ASSERT_TRUE(peer.write(bytes));
    EXPECT_EQ(peer.answer(), 0) << "closed without an answer";
  }
  // The largest URL goes through; one byte more is not sent at all.
  const std::string largest = "pommelbox://newfile?dir=" + std::string(URLReceiver::maximumURLSize - 24, 'a');
  ASSERT_EQ(largest.size(), URLReceiver::maximumURLSize);
  EXPECT_TRUE(openURL(largest, path, answerPatience));
  EXPECT_FALSE(openURL(largest + "a", path));
  EXPECT_FALSE(openURL("", path));

  ASSERT_TRUE(bystander.write(frame('A', "")));
  EXPECT_EQ(bystander.answer(), 'k') << "the other connection is untouched";
  loop.runPending();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[1].size(), URLReceiver::maximumURLSize);
}

TEST_F(AppSocketTest, AConnectionThatLeavesAFrameUnfinishedIsClosedOnceIdleTooLong) {
  auto app = receiver(self(), 0.2);
  Peer idle(path);
  // On a starved machine the connection may be closed before the write.
  (void)idle.write(frame('U', "pommelbox://new").substr(0, 6));
  EXPECT_EQ(idle.answer(), 0) << "closed once idle past its time";
  loop.runPending();
  EXPECT_TRUE(urls.empty());
}

// Connections that each sent a frame and then wait used to hold every slot,
// and every newcomer was turned away.
TEST_F(AppSocketTest, AtTheCapTheConnectionIdleLongestMakesRoom) {
  auto app = receiver(self());
  std::vector<std::unique_ptr<Peer>> peers;
  for (std::size_t i = 0; i < URLReceiver::maximumConnections; ++i) {
    peers.push_back(std::make_unique<Peer>(path));
    ASSERT_TRUE(peers.back()->write(frame('A', "")));
    ASSERT_EQ(peers.back()->answer(), 'k');
  }
  // The first one speaks again: now the second has been idle longest.
  ASSERT_TRUE(peers[0]->write(frame('A', "")));
  ASSERT_EQ(peers[0]->answer(), 'k');

  Peer newcomer(path);
  ASSERT_TRUE(newcomer.write(frame('A', "")));
  EXPECT_EQ(newcomer.answer(), 'k');
  EXPECT_EQ(peers[1]->answer(), 0) << "closed to make room";
  for (std::size_t i : {std::size_t{0}, URLReceiver::maximumConnections - 1}) {
    ASSERT_TRUE(peers[i]->write(frame('A', "")));
    EXPECT_EQ(peers[i]->answer(), 'k') << i;
  }
}

// One client that writes without pause used to be read until it stopped:
// nobody else was answered, and stopping waited for it.
TEST_F(AppSocketTest, AClientThatNeverPausesHoldsUpNeitherOthersNorTheStop) {
  auto app = receiver(self());
  {
    AppSocketFlood flood(path);
    ASSERT_TRUE(flood.hasSent(512 * 1024));
    EXPECT_TRUE(openURL("pommelbox://newfile?dir=/tmp", path, answerPatience));
    EXPECT_TRUE(requestActivation(path, answerPatience));
    loop.runPending();
    EXPECT_EQ(urls, std::vector<std::string>{"pommelbox://newfile?dir=/tmp"});
    EXPECT_EQ(activations, 1) << "requests that come while one waits for the loop are that one";

    app.reset();  // while the flood goes on
    EXPECT_FALSE(requestActivation(path, 5.0));
  }
  loop.runPending();
  EXPECT_EQ(activations, 1) << "nothing runs once the receiver is gone";
}

TEST_F(AppSocketTest, ASocketLeftBehindIsReplacedAndAnythingElseIsLeftAlone) {
  // A copy that crashed leaves its socket file behind.
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(stale);
  auto second = receiver(self());
  EXPECT_TRUE(second->isListening()) << second->failureReason();
  EXPECT_TRUE(requestActivation(path, answerPatience));
  loop.runPending();
  EXPECT_EQ(activations, 1);
  second.reset();

  std::ofstream(path) << "a file of the user's";
  auto third = receiver(self());
  EXPECT_FALSE(third->isListening());
  EXPECT_NE(third->failureReason().find("not a socket"), std::string::npos) << third->failureReason();
  third.reset();
  EXPECT_TRUE(std::ifstream(path).good()) << "never removed";

  URLReceiver tooLong({.socketPath = dir.file(std::string(120, 'a')), .loop = &loop});
  EXPECT_FALSE(tooLong.isListening());
  URLReceiver none({.socketPath = "", .loop = &loop});
  EXPECT_FALSE(none.isListening());
  EXPECT_FALSE(requestActivation(""));
}

}  // namespace
}  // namespace platform
