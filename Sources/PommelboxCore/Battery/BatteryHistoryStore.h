#pragma once
// The daily battery-health history in memory and in its private file
// "battery-history.json".

#include <vector>

#include "Platform/Foundation/Calendar.h"
#include "PommelboxCore/Battery/BatteryHistory.h"
#include "PommelboxCore/Storage/StoreFile.h"

namespace pommelbox {

class BatteryHistoryStore {
 public:
  inline static constexpr const char* fileName = "battery-history.json";

  // Loads the file at once; an absent or undecodable file gives an empty
  // history (an undecodable one is set aside by the file). A file that
  // cannot be read is read again at the next recording and never replaced
  // before it has been.
  BatteryHistoryStore(PrivateJSONFile file, platform::Calendar calendar);
  BatteryHistoryStore(const BatteryHistoryStore&) = delete;
  BatteryHistoryStore& operator=(const BatteryHistoryStore&) = delete;

  // Exactly as stored until the first recording sorts and trims it.
  const std::vector<BatteryHistoryEntry>& entries() const { return entries_; }

  // Records the day's health. True when the history changed and the file was
  // written; false when nothing changed or the write failed (the new list is
  // kept in memory either way).
  bool record(const BatteryHealth& health, double at);

  // Writes the history when the last write failed, as at quit: the day's
  // entry would otherwise wait for a change that may not come before the
  // app ends. True when nothing waits any more.
  bool flush();

 private:
  bool save();

  StoreFile file_;
  platform::Calendar calendar_;
  std::vector<BatteryHistoryEntry> entries_;
};

}  // namespace pommelbox
