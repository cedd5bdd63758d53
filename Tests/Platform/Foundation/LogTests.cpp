/*
 * Swaps in a recording sink through setLogSink and checks the records each Logger call produces.
 * Each record carries the level of the method called and the subsystem and category given at
 * construction. Its message is built from a format and arguments: private arguments come out as
 * "<private>" and public ones are rendered, a placeholder with no argument stays as written, and
 * extra arguments are dropped. The last test checks that concurrent logging loses no record and
 * that a sink may log from inside itself without deadlocking.
 */
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using platform::Logger;
using platform::LogLevel;
using platform::LogRecord;
using platform::priv;
using platform::pub;

namespace {

// Collects records for the length of a test and restores the previous sink.
class RecordingSink {
 public:
  // setLogSink returns the sink it replaces, and previous_ keeps it for the destructor to put
  // back, so each test leaves the process sink as it found it.
  RecordingSink()
      : previous_(platform::setLogSink([this](const LogRecord& record) {
          // The lock guards records_ because the thread test calls this sink from several threads
          // at once.
          std::lock_guard lock(mutex_);
          records_.push_back(record);
        })) {}
  ~RecordingSink() { platform::setLogSink(previous_); }

  // Returns a copy taken under the lock, so a caller can look at it while other threads still log.
  std::vector<LogRecord> records() {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  std::mutex mutex_;
  std::vector<LogRecord> records_;
  // Members are initialized in declaration order, so mutex_ and records_ already exist when
  // previous_'s initializer installs the lambda that uses them.
  platform::LogSink previous_;
};

}  // namespace

TEST(LogTests, RecordsCarrySubsystemCategoryAndLevel) {
  RecordingSink sink;
  const Logger log{"net.pommelfield.pommelbox", "ActiveTap"};
  log.debug("d");
  log.info("i");
  log.notice("n");
  log.error("e");
  log.fault("f");
  const auto records = sink.records();
  // ASSERT stops the test before indexing if the five calls produced more or fewer than five
  // records.
  ASSERT_EQ(records.size(), 5u);
  const LogLevel levels[] = {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault};
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].level, levels[i]);
    EXPECT_EQ(records[i].subsystem, "net.pommelfield.pommelbox");
    EXPECT_EQ(records[i].category, "ActiveTap");
  }
  EXPECT_EQ(records[2].message, "n");
}

TEST(LogTests, PrivateArgumentsAreRedactedAndPublicOnesShown) {
  struct Case {
    const char* format;
    std::vector<platform::LogArgument> args;
    const char* expected;
  };
  const Case cases[] = {
      {"tap disabled: {} after {} ms", {pub("timeout"), pub(250)}, "tap disabled: timeout after 250 ms"},
      {"typed {} in {}", {priv(std::string("hunter2")), pub("Notes")}, "typed <private> in Notes"},
      {"{}{}", {priv(42), priv(true)}, "<private><private>"},
      {"flag {} ratio {}", {pub(false), pub(0.5)}, "flag false ratio 0.5"},
      {"missing {} and {}", {pub("one")}, "missing one and {}"},
      {"no placeholders", {pub("ignored"), priv("secret")}, "no placeholders"},
      {"brace {} stays {", {pub("x")}, "brace x stays {"},
      {"{}", {pub("{}")}, "{}"},
  };
  RecordingSink sink;
  const Logger log{"s", "c"};
  // Every case is logged at notice, so the recorded messages line up with the cases by index.
  for (const Case& c : cases) log.notice(c.format, c.args);
  const auto records = sink.records();
  ASSERT_EQ(records.size(), std::size(cases));
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].message, cases[i].expected) << cases[i].format;
    // The private string must appear in no message at all, not only in the case that passed it.
    EXPECT_EQ(records[i].message.find("hunter2"), std::string::npos);
  }
}

TEST(LogTests, SinkMayLogItselfAndLoggingIsThreadSafe) {
  RecordingSink sink;
  const Logger log{"s", "threads"};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) log.info("thread {} line {}", {pub(t), pub(i)});
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads times 200 lines gives 800 records; any record lost under contention shows up as a
  // smaller count.
  EXPECT_EQ(sink.records().size(), 800u);

  // A sink that logs (a forwarding sink, say) must not deadlock.
  std::vector<std::string> seen;
  auto previous = platform::setLogSink([&](const LogRecord& record) {
    seen.push_back(record.message);
    // Only the first record logs again, so the recursion stops after one level; the nested record
    // must reach this same sink, after "outer".
    if (seen.size() == 1) Logger("s", "inner").info("nested");
  });
  log.info("outer");
  platform::setLogSink(previous);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "nested"}));
}
