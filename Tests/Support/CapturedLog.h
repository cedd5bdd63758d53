#pragma once
// Collects the log records of one category (or of every category, for an
// empty one) while alive, from any thread.

#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/Log.h"

namespace testing_support {

class CapturedLog {
 public:
  explicit CapturedLog(std::string category) : category_(std::move(category)) {
    previous_ = platform::setLogSink([this](const platform::LogRecord& record) {
      if (!category_.empty() && record.category != category_) return;
      std::lock_guard lock(mutex_);
      records_.push_back(record);
    });
  }
  ~CapturedLog() { platform::setLogSink(previous_); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::vector<platform::LogRecord> records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }
  // Every message, one a line, for failure reports.
  std::string text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const platform::LogRecord& r : records_) out += r.message + "\n";
    return out;
  }
  // How many records hold `text`.
  std::size_t count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const platform::LogRecord& r : records_)
      if (r.message.find(text) != std::string::npos) ++n;
    return n;
  }

 private:
  std::string category_;
  platform::LogSink previous_;
  mutable std::mutex mutex_;
  std::vector<platform::LogRecord> records_;
};

}  // namespace testing_support
