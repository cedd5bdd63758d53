/*
 * Turns Logger calls into records, filling "{}" placeholders and redacting private arguments, and
 * hands each record to one process-wide sink. The sink lives in a mutex-guarded slot as a shared
 * pointer. log copies that pointer under the lock and calls the sink after releasing it, so a sink
 * swapped in meanwhile does not destroy one that is still running. The default sink writes a
 * timestamped line with the process id and level to stderr.
 */
#include "Platform/Foundation/Log.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace platform {

namespace {

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "Debug";
    case LogLevel::info: return "Info";
    case LogLevel::notice: return "Notice";
    case LogLevel::error: return "Error";
    case LogLevel::fault: return "Fault";
  }
  // This is reached only for a value outside the enumerators.
  return "Notice";
}

bool debugRequested() {
  // The environment is read once, on the first call; later changes to POMMELBOX_LOG have no
  // effect.
  static const bool requested = [] {
    const char* value = std::getenv("POMMELBOX_LOG");
    return value != nullptr && std::string_view(value) == "debug";
  }();
  return requested;
}

void writeToStandardError(const LogRecord& record) {
  // Debug and info records are dropped unless debug output was requested.
  if (record.level < LogLevel::notice && !debugRequested()) return;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // This gives the millisecond part of the current second: 1700000000123 ms since the epoch gives
  // 123.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // One fprintf per record keeps lines from different threads whole.
  std::fprintf(stderr, "%s.%03d %d <%s> [%s:%s] %s\n", stamp, static_cast<int>(millis), static_cast<int>(::getpid()),
               levelName(record.level), record.subsystem.c_str(), record.category.c_str(), record.message.c_str());
}

struct SinkSlot {
  std::mutex mutex;
  std::shared_ptr<const LogSink> sink = std::make_shared<const LogSink>(writeToStandardError);
};

SinkSlot& sinkSlot() {
  static SinkSlot* slot = new SinkSlot;  // never destroyed: logging may happen during exit
  return *slot;
}

// Each pass looks for "{}" in what remains of the pattern and stops when there is none or the
// arguments run out. "a {} b {}" with the single argument "x" gives "a x b {}".
std::string format(std::string_view pattern, const std::vector<LogArgument>& args) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  std::size_t next = 0;
  for (;;) {
    const std::size_t at = pattern.find("{}");
    if (at == std::string_view::npos || next == args.size()) break;
    out.append(pattern.substr(0, at));
    const LogArgument& arg = args[next++];
    out += arg.isPrivate ? std::string_view("<private>") : std::string_view(arg.text);
    pattern.remove_prefix(at + 2);
  }
  out.append(pattern);
  return out;
}

}  // namespace

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::log(LogLevel level, std::string_view pattern, std::vector<LogArgument> args) const {
  std::shared_ptr<const LogSink> sink;
  {
    SinkSlot& slot = sinkSlot();
    std::lock_guard lock(slot.mutex);
    sink = slot.sink;
  }
  if (!sink || !*sink) return;
  // The sink runs outside the lock, so a sink may itself log or swap sinks.
  (*sink)(LogRecord{level, subsystem_, category_, format(pattern, args)});
}

LogSink setLogSink(LogSink sink) {
  // An empty sink is replaced by the stderr writer, so the slot never holds an empty function.
  auto replacement = std::make_shared<const LogSink>(sink ? std::move(sink) : LogSink(writeToStandardError));
  SinkSlot& slot = sinkSlot();
  std::lock_guard lock(slot.mutex);
  std::shared_ptr<const LogSink> previous = std::exchange(slot.sink, std::move(replacement));
  // The previous sink is returned by copy, and that includes the default writer when it was the
  // one in place.
  return *previous;
}

}  // namespace platform
