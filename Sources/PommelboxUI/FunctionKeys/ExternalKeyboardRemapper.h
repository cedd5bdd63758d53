#pragma once
// Keeps external keyboards in step with the function-key mode. Apple's own
// keyboards follow the system mode; others send media and brightness
// commands from their top row, so while the mode is standard each one is
// given a key mapping (through the HID utility) that makes its top row send
// F1 to F12, and when the mode goes back every keyboard so mapped is reset.
//
// The live remapper watches keyboards through a HID manager (started on the
// first setEnabled and never stopped): each keyboard it reports is
// registered by vendor and product, and 1.5 s later, while enabled, every
// registered keyboard gets the mapping again (a keyboard plugged in anew
// comes back with none). Keyboards without whole-number vendor and product
// ids, virtual ones and Apple's are ignored.
//
// Which keyboards carry the mapping is recorded in the defaults under
// "fnKeys.externalApplied", {"<vendor>:<product>": [vendor, product]}, so
// that a later run (or the same one once the keyboard is gone) can still
// reset them. An enabled pass adds the registered keyboards; a disabled pass
// resets every recorded one and empties the record. A damaged entry is
// skipped on its own; an entry with fewer than two numbers takes its ids
// from its key.
//
// The utility runs on the remapper's own serial queue
// ("pommelbox.fnkeys.hidutil"), one run at a time in the order asked, so
// the main thread never waits for it; its failures are not reported.
// Everything else runs on the main thread.

#include <map>
#include <memory>
#include <string>

#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Pro/ExternalFunctionKeys.h"

namespace platform {
class DefaultsDomain;
class DispatchQueue;
class HIDDevice;
class HIDManager;
class HIDSystem;
}  // namespace platform

namespace pommelbox {

class HIDUtilRunning;

class ExternalKeyboardRemapping {
 public:
  virtual ~ExternalKeyboardRemapping() = default;
  // Whether external keyboards are to carry the function-key mapping now.
  virtual void setEnabled(bool enabled) = 0;
};

class NoExternalKeyboardRemapper final : public ExternalKeyboardRemapping {
 public:
  void setEnabled(bool) override {}
};

class HIDUtilKeyboardRemapper final : public ExternalKeyboardRemapping,
                                      public std::enable_shared_from_this<HIDUtilKeyboardRemapper> {
 public:
  static constexpr const char* recordKey = "fnKeys.externalApplied";
  static constexpr const char* queueLabel = "pommelbox.fnkeys.hidutil";
  static constexpr double settleDelay = 1.5;

  struct Dependencies {
    std::shared_ptr<platform::DefaultsDomain> defaults;
    std::shared_ptr<platform::HIDSystem> hid;
    platform::WeakRunLoop mainRunLoop;
    platform::WeakDispatchQueue mainQueue;
    std::shared_ptr<HIDUtilRunning> runner;
    // Where the utility runs; none: a serial queue of its own labelled
    // `queueLabel`.
    std::shared_ptr<platform::DispatchQueue> toolQueue;
  };

  // Own it by a shared_ptr: the delayed passes hold it weakly, and one due
  // once it is gone does nothing.
  explicit HIDUtilKeyboardRemapper(Dependencies dependencies);
  ~HIDUtilKeyboardRemapper() override;
  HIDUtilKeyboardRemapper(const HIDUtilKeyboardRemapper&) = delete;
  HIDUtilKeyboardRemapper& operator=(const HIDUtilKeyboardRemapper&) = delete;

  // Starts the watch when it has not started, then runs a pass at once.
  void setEnabled(bool enabled) override;

  bool isEnabled() const { return enabled_; }
  // The keyboards registered so far, by "<vendor>:<product>".
  const std::map<std::string, ExternalKeyboardProfile>& keyboards() const { return keyboards_; }

  // "<vendor>:<product>" in decimal.
  static std::string keyboardKey(int vendorID, int productID);

 private:
  using Record = std::map<std::string, std::pair<int, int>>;
  void watchConnections();
  void deviceMatched(const platform::HIDDevice& device);
  void registerDevice(const platform::HIDDevice& device);
  void applyAll();
  Record readRecord() const;
  void writeRecord(const Record& record);
  void run(const ExternalKeyboardProfile& profile, bool enabled);

  Dependencies deps_;
  std::unique_ptr<platform::HIDManager> manager_;
  bool enabled_ = false;
  std::map<std::string, ExternalKeyboardProfile> keyboards_;
};

}  // namespace pommelbox
