#pragma once
// The app's snapshot of the USB, Thunderbolt and Bluetooth devices attached
// to the Mac, as the system profiler lists them. Taken only on demand (the
// Devices tab asks when it is shown and from its button), read on the
// list's own serial queue, published on the main queue. A refresh asked for
// while one runs is dropped, not queued, and so is one once the main queue
// is gone; a list made over a main queue that went has no queue of its own.
//
// The report tool is stopped after 30 s: a tool that never finishes then
// gives an empty list, stamped like any other result, instead of holding
// the list in `loading` for the rest of the run.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Devices/ConnectedDevice.h"

namespace platform {
class ToolRunning;
}  // namespace platform

namespace pommelbox {

// Where snapshots come from; may block, and runs only on the list's queue.
class ConnectedDeviceSource {
 public:
  virtual ~ConnectedDeviceSource() = default;
  virtual std::vector<ConnectedDevice> read() = 0;
};

// "/usr/sbin/system_profiler" with the USB, USB host, Thunderbolt and
// Bluetooth reports as JSON, read through the parser; empty when the tool
// cannot be started or is stopped at its time-out.
class LiveConnectedDeviceSource final : public ConnectedDeviceSource {
 public:
  static constexpr const char* program = "/usr/sbin/system_profiler";
  static constexpr double timeout = 30;
  static std::vector<std::string> arguments();

  // Over the program's tools (PlatformServices::tools()); throws
  // std::invalid_argument without.
  explicit LiveConnectedDeviceSource(std::shared_ptr<platform::ToolRunning> tools);
  std::vector<ConnectedDevice> read() override;

 private:
  std::shared_ptr<platform::ToolRunning> tools_;
};

// Nothing attached: for code that must touch nothing of the
// system, such as a test.
class NoConnectedDeviceSource final : public ConnectedDeviceSource {
 public:
  std::vector<ConnectedDevice> read() override { return {}; }
};

class ConnectedDeviceList final : public platform::ObservableObject,
                                  public std::enable_shared_from_this<ConnectedDeviceList> {
 public:
  static constexpr const char* queueLabel = "pommelbox.devices";
  using Scheduler = std::function<void(std::function<void()>)>;

  struct Dependencies {
    std::shared_ptr<ConnectedDeviceSource> source;
    platform::WeakDispatchQueue mainQueue;  // where results are published
    platform::WallClock now;                // empty: the wall clock
    Scheduler background;                   // empty: the list's own queue
  };

  // Throws std::invalid_argument without a source or main queue.
  static std::shared_ptr<ConnectedDeviceList> create(Dependencies dependencies);
  // Keeps nothing: no devices; reads run at once, on the caller.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<ConnectedDeviceList> ephemeral(platform::WeakDispatchQueue mainQueue);

  ConnectedDeviceList(platform::Passkey<ConnectedDeviceList>, Dependencies dependencies,
                      std::shared_ptr<platform::DispatchQueue> ownQueue);
  ~ConnectedDeviceList() override;

  // The last snapshot, in the source's order.
  const std::vector<ConnectedDevice>& devices() const { return devices_.get(); }
  bool loading() const { return loading_.get(); }
  // When the last refresh finished; none before the first.
  const std::optional<double>& lastChecked() const { return lastChecked_.get(); }

  // Main thread only; returns at once.
  void refresh();
  // The devices on `bus`, in snapshot order.
  std::vector<ConnectedDevice> devices(ConnectedDevice::Bus bus) const;

 private:
  void deliver(std::vector<ConnectedDevice> devices);

  Dependencies deps_;
  std::shared_ptr<platform::DispatchQueue> ownQueue_;
  platform::Published<std::vector<ConnectedDevice>> devices_{this};
  platform::Published<bool> loading_{this, false};
  platform::Published<std::optional<double>> lastChecked_{this};
};

namespace ConnectedDeviceText {

// The bus's section title.
std::string title(ConnectedDevice::Bus bus);
// Maker, speed, power ("500 mA") and kind, those present, joined by " · ";
// none when none is.
std::optional<std::string> detail(const ConnectedDevice& device);

}  // namespace ConnectedDeviceText

}  // namespace pommelbox
