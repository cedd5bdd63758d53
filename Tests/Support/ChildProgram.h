#pragma once
// A program of ours run as a real child process for a test: its standard
// output is read line by line as it comes, it can be signalled, and it is
// killed and reaped if the test ends first. Its standard error goes to the
// test's own, where its log shows, unless the test reads it too.
//
// Waits are on real time, as the child runs on its own, but bounded and
// generous; nothing asserts on how long they took.

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The test's environment with `overrides` ("NAME=value") replacing or
// adding entries, for a child started by other means.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides);

// A command line, program first, that starts `program` with `arguments`
// and with the signals `ignored` at SIG_IGN, as nohup starts one with
// SIGHUP ignored (through a small program that becomes `program`: the
// same process); `program` and `arguments` as they are when none is.
std::vector<std::string> commandIgnoring(const std::vector<int>& ignored, const std::string& program,
                                         const std::vector<std::string>& arguments);

// What process `pid` does with signals, as /proc shows it: those its main
// thread blocks, those it ignores, and those it has a handler for.
enum class SignalState { blocked, ignored, caught };
// Whether every one of `signals` is in that state in process `pid`.
bool signalsAre(pid_t pid, SignalState state, std::initializer_list<int> signals);

class ChildProgram {
 public:
  // How long a wait for what must come gives it: far beyond what a loaded
  // machine takes, so that only a fault runs it out. Waits that end early
  // cost nothing.
  static constexpr double patience = 120.0;

  // Where the child's standard error goes: the test's own, into the lines
  // read with its output (to look at what it logs), or into lines of its
  // own (errorLines(), read along with the output).
  enum class Errors { toTest, withOutput, apart };

  // Starts `program` with `arguments`; `environment` entries ("NAME=value")
  // replace or add to the test's own. Every signal starts at its default
  // action and unblocked, whatever the test has (a test run under nohup, or
  // by a shell that ignores SIGINT), but those `ignored`, which start
  // ignored (commandIgnoring). Throws std::runtime_error when it cannot
  // start.
  ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, Errors errors = Errors::toTest,
               const std::vector<int>& ignored = {});
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  pid_t pid() const { return pid_; }

  // Reads until a line equal to `line` has come (it may have come already);
  // false when the output ended or the patience ran out first.
  bool waitForLine(const std::string& line, double seconds = patience);
  // The same for a line that holds `text` anywhere (a log line with its
  // time stamp).
  bool waitForText(const std::string& text, double seconds = patience);
  // The same for whatever `matches` asks of the lines read so far (it is
  // asked once per line).
  bool waitFor(const std::function<bool(const std::string&)>& matches, double seconds = patience);
  // Reads until `done` holds (asked after each read); false when every
  // stream ended or the patience ran out first.
  bool waitUntil(const std::function<bool()>& done, double seconds = patience);
  // Every line read so far, without line feeds.
  const std::vector<std::string>& lines() const { return output_.lines; }
  // Errors::apart: every line of standard error read so far.
  const std::vector<std::string>& errorLines() const { return errors_.lines; }
  // Reads what has come by now, without waiting.
  void readAvailable();
  // Stops reading the output and closes its end, as a reader that has read
  // enough does (`| head`): the child's next writes there fail.
  void closeOutput();

  void signal(int signal) const;
  // Reads the output to its end and reaps the child: its exit status, or
  // none when a signal ended it or the patience ran out.
  std::optional<int> waitForExit(double seconds = patience);
  // The signal that ended the child, once waitForExit found it so.
  std::optional<int> endingSignal() const { return endingSignal_; }

 private:
  struct Stream {
    int fd = -1;
    std::string partial;
    std::vector<std::string> lines;
    // Reads once what is there; false at its end.
    bool read();
    void close();
  };
  // Reads once from whichever stream has something, waiting up to
  // `milliseconds`; false when every stream has ended.
  bool readSome(int milliseconds);

  pid_t pid_ = -1;
  Stream output_;
  Stream errors_;
  bool reaped_ = false;
  std::optional<int> endingSignal_;
};

}  // namespace testing_support
