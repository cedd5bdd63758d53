#pragma once
// The HID manager: finds the system's HID interfaces by their properties,
// opens them, sends them output reports and hands their input reports to a
// callback on a run loop.
//
// Product face. A `HIDManager` is given a matching dictionary (every key must
// be a property of the device with an equal value), scheduled on a run loop
// and opened; it collects the matching devices as it opens, so `copyDevices`
// lists them at once (none when there are none), as the system's own manager
// does. The control face can add an enumeration delay, after which it
// collects them while the loop runs instead. A manager may be given several
// matching dictionaries in place of one, of which a device must match one;
// the keys "DeviceUsagePage" and "DeviceUsage" are compared with the
// device's primary usage page and usage. Its matching callback runs later
// on the loop for every device collected, then for every matching interface
// attached after that; its removal callback runs for every collected
// interface that is detached. Reports the loop has not got to yet are dropped
// when the manager is closed, unscheduled or destroyed.
//
// A `HIDDevice` is opened, given a report buffer and an input-report
// callback, and scheduled on a run loop; from then on its input reports are
// copied into the buffer (cut to the buffer's size) and the callback runs on
// that loop, in the mode it was scheduled in, while the device stays open and
// scheduled. Reports that arrive while it is not are lost.
//
// Scheduling a manager or device on a link to no loop changes nothing; one
// scheduled on a loop that went stays scheduled, and hears nothing.
//
// The HID system's own service ("IOHIDSystem") keeps system-wide keyboard
// parameters, such as the function-key mode "HIDFKeyMode" (0: the top row
// sends its special features; any other value: standard function keys). A
// program opens a connection to the service, reads and writes 32-bit
// parameters through it and closes it by letting the connection go. The
// service may be missing, and opening, reading and writing may be refused.
//
// Control face. Sets the enumeration delay and plays the devices: attaches
// interfaces with their properties and a responder that answers each output
// report with scripted input reports (each after its own delay), drops the
// replies to the next sends, delays every reply, refuses opens or sends with
// a status, and sends unsolicited reports. It detaches interfaces too, as
// when unplugged. It also tells what was sent and whether devices and
// managers were left open or scheduled.
//
// Threads: a manager, and a device it hands out, are used on one thread at a
// time, the thread of the run loop they are scheduled on; managers of one
// system may live on different threads (the battery reads enumerate the
// devices on a queue of their own while the main thread's watchers listen).
// The system's state is guarded by one lock, control face included, so that
// a device plugged on one thread reaches the managers of another; what a
// manager or device reports is delivered on its own loop, with no lock held.
// The lists the control face hands out by reference belong to the thread
// that uses the device.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

// Result codes of the HID operations: 0 for success, else one of these.
using IOReturn = std::int32_t;
namespace hidReturn {
inline constexpr IOReturn success = 0;
inline constexpr IOReturn error = static_cast<IOReturn>(0xE00002BCu);
inline constexpr IOReturn badArgument = static_cast<IOReturn>(0xE00002C2u);
inline constexpr IOReturn notFound = static_cast<IOReturn>(0xE00002F0u);
inline constexpr IOReturn notPermitted = static_cast<IOReturn>(0xE00002E2u);
inline constexpr IOReturn exclusiveAccess = static_cast<IOReturn>(0xE00002C5u);
inline constexpr IOReturn notOpen = static_cast<IOReturn>(0xE00002CDu);
inline constexpr IOReturn notResponding = static_cast<IOReturn>(0xE00002EDu);
}  // namespace hidReturn

enum class HIDReportType : std::uint8_t { input, output, feature };

// One input report a simulated device sends, `after` seconds from the moment
// it is asked to (the send it answers, or the control face's request). Its
// report id is its first byte (0 for an empty report).
struct HIDInputReport {
  std::vector<std::uint8_t> bytes;
  double after = 0;
};

class HIDSystem;
struct HIDSystemState;

class HIDParameterConnection {
 public:
  ~HIDParameterConnection();  // closes the connection
  HIDParameterConnection(const HIDParameterConnection&) = delete;
  HIDParameterConnection& operator=(const HIDParameterConnection&) = delete;

  // Reads a parameter into `value`; an error for a parameter the system does
  // not keep, or when reading is refused (`value` is then left as it was).
  // Once the system is gone, both answer notOpen.
  IOReturn getParameter(const std::string& name, std::uint32_t& value) const;
  IOReturn setParameter(const std::string& name, std::uint32_t value);

 private:
  friend class HIDSystem;
  explicit HIDParameterConnection(const std::shared_ptr<HIDSystemState>& system);
  std::weak_ptr<HIDSystemState> system_;
};

class HIDDevice : public std::enable_shared_from_this<HIDDevice> {
 public:
  // Called with the result, the report's type and id, the buffer holding the
  // report and its length in the buffer.
  using InputReportCallback = std::function<void(IOReturn result, HIDReportType type, std::uint32_t reportID,
                                                 const std::uint8_t* report, std::size_t length)>;
  using Responder = std::function<std::vector<HIDInputReport>(std::span<const std::uint8_t> report)>;

  HIDDevice(const HIDDevice&) = delete;
  HIDDevice& operator=(const HIDDevice&) = delete;
  ~HIDDevice();

  // A property as the device reports it; none when it has no such property.
  std::optional<PlistValue> property(const std::string& name) const;

  IOReturn open();
  IOReturn close();  // also stops its reports and forgets the callback
  // The buffer must stay valid until the device is unscheduled or closed.
  void registerInputReportCallback(std::span<std::uint8_t> buffer, InputReportCallback callback);
  void scheduleWithRunLoop(WeakRunLoop loop, const RunLoopMode& mode);
  void unscheduleFromRunLoop(WeakRunLoop loop, const RunLoopMode& mode);
  // Sends `report` (its report id byte included when the device uses ids);
  // notOpen unless the device is open.
  IOReturn setReport(HIDReportType type, std::uint32_t reportID, std::span<const std::uint8_t> report);

  struct SentReport {
    HIDReportType type;
    std::uint32_t reportID;
    std::vector<std::uint8_t> bytes;
    bool operator==(const SentReport&) const = default;
  };

 private:
  friend class HIDSystem;
  struct PrivateTag {};

 public:
  HIDDevice(PrivateTag, std::shared_ptr<std::mutex> lock, PlistValue::Dictionary properties, Responder responder);

 private:
  // These run with the system's lock held.
  void schedule(HIDInputReport report);
  void cancelPending();
  void deliver(const std::vector<std::uint8_t>& bytes);

  // The system's lock, which the device may outlive.
  std::shared_ptr<std::mutex> lock_;
  const PlistValue::Dictionary properties_;
  std::shared_ptr<Responder> responder_;
  bool open_ = false;
  WeakRunLoop loop_;  // null: not scheduled
  RunLoopMode mode_;
  std::span<std::uint8_t> buffer_;
  InputReportCallback callback_;
  std::vector<std::shared_ptr<Timer>> pending_;
  // Control settings and records.
  std::optional<IOReturn> openRefusal_;
  IOReturn sendRefusal_ = hidReturn::success;
  int refusedSends_ = 0;
  int droppedReplies_ = 0;
  double replyDelay_ = 0;
  int opens_ = 0;
  int closes_ = 0;
  std::vector<SentReport> sent_;
};

class HIDManager {
 public:
  // Called with the result and the device that matched or was removed.
  using DeviceCallback = std::function<void(IOReturn result, const std::shared_ptr<HIDDevice>& device)>;

  // The manager may outlive the system: it then finds nothing, and its
  // undelivered notices are dropped.
  explicit HIDManager(HIDSystem& system);
  ~HIDManager();
  HIDManager(const HIDManager&) = delete;
  HIDManager& operator=(const HIDManager&) = delete;

  void setDeviceMatching(PlistValue::Dictionary matching);
  // A device matches when it matches any of them (all devices when none).
  void setDeviceMatchingMultiple(std::vector<PlistValue::Dictionary> matchings);
  void registerDeviceMatchingCallback(DeviceCallback callback);
  void registerDeviceRemovalCallback(DeviceCallback callback);
  void scheduleWithRunLoop(WeakRunLoop loop, const RunLoopMode& mode);
  void unscheduleFromRunLoop(WeakRunLoop loop, const RunLoopMode& mode);
  IOReturn open();
  IOReturn close();
  // The devices collected so far; none when there are none.
  std::optional<std::vector<std::shared_ptr<HIDDevice>>> copyDevices() const;

 private:
  friend class HIDSystem;
  // These run with the system's lock held.
  void startEnumeration();
  void collect();
  // Closed or unscheduled: the enumeration and undelivered notices go.
  void dropPending();
  bool matches(const HIDDevice& device) const;
  bool listening() const { return open_ && !loop_.isNull() && enumerated_; }
  void deviceAttached(const std::shared_ptr<HIDDevice>& device);
  void deviceDetached(const std::shared_ptr<HIDDevice>& device);
  // Runs `work` on the manager's loop, in its mode, unless it stops
  // listening first.
  void post(std::function<void()> work);

  // The system's lock, which the manager may outlive, and the system.
  std::shared_ptr<std::mutex> lock_;
  std::weak_ptr<HIDSystemState> system_;
  // Tells work posted from another thread whether the manager still exists.
  std::shared_ptr<int> alive_ = std::make_shared<int>();
  std::vector<PlistValue::Dictionary> matchings_;
  DeviceCallback matchingCallback_;
  DeviceCallback removalCallback_;
  bool enumerated_ = false;
  std::vector<std::shared_ptr<Timer>> notices_;
  WeakRunLoop loop_;  // null: not scheduled
  RunLoopMode mode_;
  bool open_ = false;
  std::shared_ptr<Timer> enumeration_;
  std::vector<std::shared_ptr<HIDDevice>> devices_;
};

class HIDSystem {
 public:
  class Control;  // the face tests play the world with: HIDSystemControl.h

  static constexpr const char* propertyVendorID = "VendorID";
  static constexpr const char* propertyProductID = "ProductID";
  static constexpr const char* propertyProduct = "Product";
  static constexpr const char* propertyReportDescriptor = "ReportDescriptor";
  static constexpr const char* propertyPrimaryUsagePage = "PrimaryUsagePage";
  static constexpr const char* propertyPrimaryUsage = "PrimaryUsage";

  // The function-key mode, one of the system service's parameters.
  static constexpr const char* parameterFunctionKeyMode = "HIDFKeyMode";

  struct Options {
    // Reading a parameter is refused with this status (the function-key
    // mode cannot be read); none: reads answer.
    std::optional<IOReturn> parameterReadRefusal;
  };

  HIDSystem();
  explicit HIDSystem(Options options);
  ~HIDSystem();
  HIDSystem(const HIDSystem&) = delete;
  HIDSystem& operator=(const HIDSystem&) = delete;

  // Whether the "IOHIDSystem" service exists.
  bool hasSystemService() const;
  // A connection to the parameters of that service; none when it does not
  // exist or opening was refused (`status`, when given, says which).
  std::unique_ptr<HIDParameterConnection> openParameterConnection(IOReturn* status = nullptr);

 private:
  friend class Control;
  friend class HIDManager;
  // Shared with what the system hands out, which may outlive it.
  std::shared_ptr<HIDSystemState> state_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
