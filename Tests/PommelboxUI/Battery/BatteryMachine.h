#pragma once
// The battery side of a simulated Mac for the battery tests: its power
// sources, registry and HID devices, and the tools it would run, played by a
// runner that prints a fixture, finds no program, or hangs until a clock of
// the test's passes its time-out; and scripted sources and a notice
// recorder for the monitor and the pane.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/ToolRunner.h"
#include "Platform/Foundation/WaitableClock.h"
#include "Platform/HID/HIDManager.h"
#include "Platform/HID/HIDSystemControl.h"
#include "Platform/IOKit/IORegistry.h"
#include "Platform/IOKit/IORegistryControl.h"
#include "Platform/Power/PowerManagement.h"
#include "Platform/Power/PowerManagementControl.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatterySources.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "Support/FixtureFiles.h"

namespace pommelbox::battery_test {

using platform::PlistValue;
using Dictionary = PlistValue::Dictionary;

// The core's battery fixtures, beside this folder's tests.
inline std::string coreFixture(const std::string& name) {
  return testing_support::fixture(("../../PommelboxCore/Battery/" + name).c_str());
}

class StubTools final : public platform::ToolRunning {
 public:
  struct Tool {
    std::optional<std::string> output;  // none: no such program
    bool hangs = false;                 // until its time-out passes on the clock
  };

  explicit StubTools(platform::WaitableClock* clock = nullptr) : clock_(clock) {}

  void set(const std::string& program, Tool tool) {
    std::lock_guard lock(mutex_);
    tools_[program] = std::move(tool);
  }
  std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments,
                                 double timeout) override {
    Tool tool;
    {
      std::lock_guard lock(mutex_);
      std::string call = program;
      for (const auto& argument : arguments) call += " " + argument;
      calls_.push_back(call);
      if (const auto found = tools_.find(program); found != tools_.end()) tool = found->second;
    }
    if (tool.hangs) {
      // As the live runner's time-out stops a stuck tool: nothing comes.
      clock_->waitUntil(clock_->now() + timeout, [] { return false; });
      return std::nullopt;
    }
    return tool.output;
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  platform::WaitableClock* clock_;
  std::mutex mutex_;
  std::map<std::string, Tool> tools_;
  std::vector<std::string> calls_;
};

// Sources that answer what the test put in them, on whichever thread reads.
struct ScriptedSource final : BatterySource {
  std::vector<BatteryReading> next;
  int reads = 0;
  std::vector<BatteryReading> read() override {
    ++reads;
    return next;
  }
};

struct ScriptedHealth final : BatteryHealthSource {
  std::optional<BatteryHealth> next;
  std::optional<BatteryHealth> read() override { return next; }
};

class NoticeRecorder final : public BatteryNoticePresenting {
 public:
  struct Notice {
    std::string text;
    double seconds = 0;
    bool operator==(const Notice&) const = default;
  };
  void show(const std::string& text, double seconds) override { shown.push_back({text, seconds}); }
  std::vector<Notice> shown;
};

// A HID++ 2.0 device that answers the unified battery feature at index 6.
inline platform::HIDDevice::Responder hidppResponder(std::uint8_t level, std::uint8_t charging = 0) {
  return [level, charging](std::span<const std::uint8_t> r) {
    std::vector<std::uint8_t> reply(20, 0);
    reply[0] = 0x11;
    reply[1] = 0xFF;
    reply[2] = r[2];
    reply[3] = r[3];
    if (r[2] == 0x00) {
      reply[4] = (r[4] == 0x10 && r[5] == 0x04) ? 6 : 0;
    } else {
      reply[4] = level;
      reply[6] = charging;
    }
    return std::vector<platform::HIDInputReport>{{reply, 0.01}};
  };
}

inline const std::vector<std::uint8_t> hidppDescriptor{0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x11, 0x95};

struct Machine {
  std::shared_ptr<platform::PowerManagement> power = std::make_shared<platform::PowerManagement>();
  const std::shared_ptr<platform::IORegistry> registry = std::make_shared<platform::IORegistry>();
  const std::shared_ptr<platform::HIDSystem> hid = std::make_shared<platform::HIDSystem>();
  platform::ManualWaitableClock toolClock;
  std::shared_ptr<StubTools> tools = std::make_shared<StubTools>(&toolClock);

  LiveBatterySource source() {
    return LiveBatterySource({power, registry, hid, tools, /*exchangeInVirtualTime=*/true});
  }

  // The internal battery as the power sources describe it.
  void internalBattery(std::int64_t current, std::int64_t max, const std::string& state = "AC Power") {
    controlOf(*power).setPowerSource("InternalBattery-0", Dictionary{{"Type", "InternalBattery"},
                                                                     {"Current Capacity", current},
                                                                     {"Max Capacity", max},
                                                                     {"Power Source State", state}});
  }
  // An Apple accessory as the registry lists it.
  std::uint64_t appleAccessory(const std::string& product, std::int64_t percent,
                               std::optional<std::string> address = std::nullopt) {
    Dictionary properties{{"Product", product}, {"BatteryPercent", percent}};
    if (address) properties["DeviceAddress"] = *address;
    return controlOf(*registry).plug({"AppleDeviceManagementHIDEventService", product, std::move(properties)});
  }
  std::shared_ptr<platform::HIDDevice> logitech(const std::string& product, std::uint8_t level) {
    return controlOf(*hid).attach({{platform::HIDSystem::propertyVendorID, 0x046D},
                                   {platform::HIDSystem::propertyProduct, product},
                                   {platform::HIDSystem::propertyReportDescriptor, hidppDescriptor}},
                                  hidppResponder(level));
  }
  // Both tools print the core's sample outputs.
  void sampleTools() {
    tools->set(LiveBatterySource::pmsetPath, {coreFixture("pmset-accps.txt")});
    tools->set(LiveBatterySource::systemProfilerPath, {coreFixture("bluetooth-sample.json")});
  }
};

}  // namespace pommelbox::battery_test
