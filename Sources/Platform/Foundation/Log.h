#pragma once
// Logging with a subsystem and a category, like the platform's unified log.
// Arguments are marked public or private; private values are redacted as
// "<private>" in what is written.
//
//   platform::Logger log{"net.pommelfield.pommelbox", "ActiveTap"};
//   log.info("tap disabled: {} after {} ms", pub(reason), priv(text));

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { debug, info, notice, error, fault };

struct LogArgument {
  std::string text;
  bool isPrivate = false;
};

template <class T>
LogArgument pub(const T& value);
template <class T>
LogArgument priv(const T& value);

struct LogRecord {
  LogLevel level;
  std::string subsystem;
  std::string category;
  std::string message;  // formatted, private arguments already redacted
};

class Logger {
 public:
  Logger(std::string subsystem, std::string category);

  // "{}" placeholders are filled left to right; extra placeholders stay as
  // they are and extra arguments are ignored.
  void log(LogLevel level, std::string_view format, std::vector<LogArgument> args = {}) const;
  void debug(std::string_view format, std::vector<LogArgument> args = {}) const {
    log(LogLevel::debug, format, std::move(args));
  }
  void info(std::string_view format, std::vector<LogArgument> args = {}) const {
    log(LogLevel::info, format, std::move(args));
  }
  void notice(std::string_view format, std::vector<LogArgument> args = {}) const {
    log(LogLevel::notice, format, std::move(args));
  }
  void error(std::string_view format, std::vector<LogArgument> args = {}) const {
    log(LogLevel::error, format, std::move(args));
  }
  void fault(std::string_view format, std::vector<LogArgument> args = {}) const {
    log(LogLevel::fault, format, std::move(args));
  }

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

// Where records go: stderr by default (level ≥ notice, or all with
// POMMELBOX_LOG=debug). The sink is process-wide, as the process has one log.
// Tests install a sink to read records; returns the previous sink. An empty sink restores the default. The sink is
// called on the logging thread, outside any lock.
using LogSink = std::function<void(const LogRecord&)>;
LogSink setLogSink(LogSink sink);

}  // namespace platform

#include "Platform/Foundation/LogArguments.inl"
