// The four settings a device profile changes, read and changed through the
// app's own controllers over services that log what reaches the system: the
// function-key mode, the Windows keys' tap and the scroll tap.

#include "PommelboxUI/Devices/LiveDeviceSettings.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Pro/ScrollTap.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/FunctionKeys/ExternalKeyboardRemapper.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"

namespace pommelbox {
namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

// Logs every change it is asked for and always accepts it. Setting readable to false makes the
// read report no value, which the settings treat as a mode they cannot change.
class LoggedMode final : public FunctionKeyModeControlling {
 public:
  explicit LoggedMode(Log log) : log_(std::move(log)) {}
  std::optional<bool> standardFunctionKeys() const override {
    return readable ? std::optional<bool>(standard) : std::nullopt;
  }
  bool setStandardFunctionKeys(bool on) override {
    log_->push_back(std::string("function keys ") + (on ? "on" : "off"));
    standard = on;
    return true;
  }
  bool readable = true;
  bool standard = false;

 private:
  Log log_;
};

// Starts running only when granted is true. stop() logs only if the tap was running, so a stop
// with nothing to end leaves no trace in the log.
class LoggedWindowsTap final : public WindowsKeysTapControlling {
 public:
  explicit LoggedWindowsTap(Log log) : log_(std::move(log)) {}
  bool isRunning() const override { return running_; }
  bool start(const WindowsKeysContext&) override {
    log_->push_back("windows keys start");
    running_ = granted;
    return running_;
  }
  void update(const WindowsKeysContext&) override {}
  void stop() override {
    if (running_) log_->push_back("windows keys stop");
    running_ = false;
  }
  bool granted = true;

 private:
  Log log_;
  bool running_ = false;
};

// Each start logs both directions, which shows the pair the tap was started with at each step.
// update() is ignored, and stop() logs only while the tap is running.
class LoggedScrollTap final : public ScrollTapControlling {
 public:
  explicit LoggedScrollTap(Log log) : log_(std::move(log)) {}
  bool isRunning() const override { return running_; }
  bool start(ScrollDirection mouse, ScrollDirection trackpad) override {
    log_->push_back("scroll " + std::string(toRaw(mouse)) + " " + std::string(toRaw(trackpad)));
    running_ = true;
    return true;
  }
  void update(ScrollDirection, ScrollDirection) override {}
  void stop() override {
    if (running_) log_->push_back("scroll stop");
    running_ = false;
  }

 private:
  Log log_;
  bool running_ = false;
};

class LiveDeviceSettingsTest : public ::testing::Test {
 protected:
  // The Pro controller gets empty services apart from the logged scroll tap. The log is cleared
  // after creating it, so the tests see only their own calls.
  LiveDeviceSettingsTest() {
    auto services = ProController::nullServices(defaults, loop);
    services.scrollTap = scrollTap;
    pro = ProController::create(std::move(services));
    log->clear();
  }

  Log log = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral();
  platform::ManualClock clock{100};
  platform::RunLoop loop{clock};
  std::shared_ptr<LoggedMode> mode = std::make_shared<LoggedMode>(log);
  std::shared_ptr<LoggedWindowsTap> windowsTap = std::make_shared<LoggedWindowsTap>(log);
  std::shared_ptr<LoggedScrollTap> scrollTap = std::make_shared<LoggedScrollTap>(log);
  std::shared_ptr<FunctionKeysSetting> functionKeys =
      std::make_shared<FunctionKeysSetting>(mode, std::make_shared<NoExternalKeyboardRemapper>());
  // Accessibility is reported granted exactly when the tap is granted, so one flag on the tap
  // decides whether the Windows keys can start.
  std::shared_ptr<WindowsKeysController> windowsKeys =
      WindowsKeysController::create({.tap = windowsTap,
                                     .accessibilityGranted = [this] { return windowsTap->granted; },
                                     .requestAccessibility = [] {},
                                     .cutNotice = std::make_shared<NoCutNotice>(),
                                     .settings = defaults});
  std::shared_ptr<ProController> pro;
};

TEST_F(LiveDeviceSettingsTest, ChangesWhatDiffersInAFixedOrderThroughTheOwners) {
  LiveDeviceSettings settings(functionKeys, windowsKeys, pro);
  EXPECT_EQ(settings.current(), DeviceSettings{});
  const DeviceSettings target{true, true, ScrollDirection::natural, ScrollDirection::traditional};
  // Each setting that differs is changed as its own step: function keys, then Windows keys, then
  // mouse scroll, then trackpad scroll. That is why the scroll tap starts twice, first with the
  // mouse natural and the trackpad still system, then with both changed.
  settings.apply(target);
  EXPECT_EQ(*log, (std::vector<std::string>{"function keys on", "windows keys start", "scroll natural system",
                                            "scroll natural traditional"}));
  EXPECT_EQ(settings.current(), target);
  EXPECT_EQ(defaults->object(ProController::scrollTrackpadKey), platform::PlistValue("traditional"))
      << "stored like a change by hand";

  // When the target is already in force nothing is called. When only the trackpad differs, one
  // scroll step is taken. Going back to the defaults turns function keys off and stops each tap
  // once.
  struct Case {
    const char* what;
    DeviceSettings settings;
    std::vector<std::string> calls;
  } cases[] = {
      {"what is in force: nothing", target, {}},
      {"only the trackpad", {true, true, ScrollDirection::natural, ScrollDirection::system}, {"scroll natural system"}},
      {"back to the user's", DeviceSettings{}, {"function keys off", "windows keys stop", "scroll stop"}},
  };
  for (const Case& c : cases) {
    log->clear();
    settings.apply(c.settings);
    EXPECT_EQ(*log, c.calls) << c.what;
    EXPECT_EQ(settings.current(), c.settings) << c.what;
  }
}

// The function-key mode cannot be read and accessibility is refused. The mode is left alone, and
// the Windows keys start is tried but does not run, while the scroll step still goes through.
TEST_F(LiveDeviceSettingsTest, AStepThatCannotBeTakenLeavesTheOthersToRun) {
  mode->readable = false;
  functionKeys->refresh();
  windowsTap->granted = false;
  LiveDeviceSettings settings(functionKeys, windowsKeys, pro);
  settings.apply({true, true, ScrollDirection::traditional, ScrollDirection::system});
  EXPECT_EQ(*log, (std::vector<std::string>{"windows keys start", "scroll traditional system"}))
      << "the mode is not touched while it cannot be read";
  EXPECT_EQ(settings.current(), (DeviceSettings{false, false, ScrollDirection::traditional, ScrollDirection::system}))
      << "what was refused keeps its value, so the next application tries again";

  mode->readable = true;
  functionKeys->refresh();
  windowsTap->granted = true;
  log->clear();
  settings.apply({true, true, ScrollDirection::traditional, ScrollDirection::system});
  // On the second try only the two refused steps run; the scroll settings already match and are
  // not touched again.
  EXPECT_EQ(*log, (std::vector<std::string>{"function keys on", "windows keys start"}));
}

}  // namespace
}  // namespace pommelbox
