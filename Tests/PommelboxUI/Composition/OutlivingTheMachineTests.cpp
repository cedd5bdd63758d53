// What is built over a machine may outlive it: each kind of handle the
// platform hands out, and the product's watchers and taps made of them, is
// taken as product code takes it, the machine (the platform services and
// everything they own) goes first, and the handle is then stopped and
// dropped, or only dropped. Neither may reach the machine that went: under
// the sanitizers a handle that does is a use after free. Last, the app's
// modules, built and started as the launch builds them, quit and go after
// their machine.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/StatusBar.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Audio/AudioHardware.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/FileEvents/FileSystemEventStream.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDManager.h"
#include "Platform/IOKit/IORegistry.h"
#include "Platform/InputMethod/InputMethodServer.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/Power/PowerManagement.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/InputSources/InputSourceSwitcher.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/System/SystemEventObserver.h"
#include "PommelboxCore/Taps/ActiveTap.h"
#include "PommelboxCore/Taps/ListenTap.h"
#include "PommelboxCore/Taps/TapInstallation.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysContext.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"
#include "PommelboxUI/Devices/ConnectionSources.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Features/LaunchOptions.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "PommelboxUI/Pro/PowerSource.h"
#include "PommelboxUI/Shared/FrontmostAppObserver.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/LiveInputSourceDirectory.h"
#include "Support/SimulatedMachine.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using platform::PlatformServices;
using platform::RunLoop;

// What product code keeps of a handle, and how it stops it.
struct Kept {
  // A handle of any type fits here because a std::shared_ptr<T> converts to std::shared_ptr<void>
  // and still destroys it as a T when the last owner drops it.
  std::shared_ptr<void> handle;
  // Empty for the rows marked onlyDropped; IsDroppedAfterItsMachineWent checks that an empty stop
  // matches the row's hasStop.
  std::function<void()> stop;
};

// The folders a machine keeps its things in, which stay after it.
struct Place {
  // Each folder is removed when its TempDir goes. A fixture or test holds the Place apart from the
  // machine, so paths given to the machine (sockets, history.json) still exist when a handle is
  // stopped or dropped after the machine went.
  testing_support::TempDir home;
  testing_support::TempDir run;
  testing_support::TempDir files;
};

// One row per kind of handle. name becomes the gtest parameter name through kindName, so it must
// stay letters, digits and underscores, and be unique across rows.
struct HandleKind {
  const char* name;
  // Whether product code stops the handle (Kept::stop), or only drops it.
  bool hasStop;
  // Builds the handle over the machine as product code would, and returns only what product code
  // would keep. The machine and Place are not kept by the row itself.
  std::function<Kept(PlatformServices&, Place&)> take;
};

// Named flags so each row reads as stopped or onlyDropped rather than as a bare bool.
constexpr bool stopped = true;
constexpr bool onlyDropped = false;

// Kept alive with the handle, as the owner that stops it holds them.
template <class... Parts>
std::shared_ptr<void> together(Parts... parts) {
  // Copies each part into one tuple behind a single shared owner, so every part lives as long as
  // Kept::handle does, in the same way the stop lambda's captures keep them.
  return std::make_shared<std::tuple<Parts...>>(std::move(parts)...);
}

// Registered by the GlobalHotKey row with left Command and left Option held.
const ShortcutKey hotKey{0, ModifierSet{ModifierKey::leftCommand, ModifierKey::leftOption}};

// Function-local static: the rows are built on the first call, and both suite instantiations and
// kindsWithAStop read the same vector.
const std::vector<HandleKind>& kinds() {
  static const std::vector<HandleKind> all = {
      {"RunLoopTimer", stopped,
       [](PlatformServices& os, Place&) {
         // The 60 is far beyond the 1 that taken() runs the loop for, so the timer is still
         // scheduled when the machine goes and invalidate reaches it after that.
         auto timer = os.mainRunLoop().addTimer(
             60, true, [] {}, RunLoop::commonModes);
         return Kept{timer, [timer] { timer->invalidate(); }};
       }},
      {"RunLoopSource", stopped,
       [](PlatformServices& os, Place&) {
         // Captured by value into the stop, because os refers to the machine, which is gone by the
         // time the stop runs.
         const platform::WeakRunLoop loop = os.mainRunLoop();
         auto source = loop.addSource([] {}, RunLoop::commonModes);
         return Kept{source, [loop, source] {
                       loop.removeSource(source, RunLoop::commonModes);
                       source->invalidate();
                     }};
       }},
      {"MainQueueWorkItem", stopped,
       [](PlatformServices& os, Place&) {
         auto item = platform::WorkItem::make([] {});
         // Posted with a delay of 60, longer than taken() runs, so the item is still pending when
         // cancel runs on it after the machine went.
         os.mainQueue().asyncAfter(60, item);
         const platform::WeakDispatchQueue main = os.mainQueue();
         // A second, undelayed job that taken()'s run drains, so the queue has done work before
         // the machine goes.
         main.async([] {});
         return Kept{item, [item] { item->cancel(); }};
       }},
      {"EventTapPort", stopped,
       [](PlatformServices& os, Place&) {
         const auto system = os.eventSystem();
         // The mask is ~0, with all 64 bits set. The callback passes every event unchanged.
         auto port = system->createTap(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                       platform::TapOptions::listenOnly, ~std::uint64_t{0},
                                       [](platform::EventType, platform::Event&) { return platform::TapResult::pass; });
         auto source = port->addToRunLoop(system->runLoop(), RunLoop::commonModes);
         port->enable(true);
         // The event system is kept with the port and source as well as captured by the stop. The
         // stop removes the source from the loop, invalidates it, then invalidates the port.
         return Kept{together(system, port, source), [system, port, source] {
                       system->runLoop().removeSource(source, RunLoop::commonModes);
                       source->invalidate();
                       port->invalidate();
                     }};
       }},
      {"TapInstallation", stopped,
       [](PlatformServices& os, Place&) {
         // install's result is dropped; what matters here is the installed tap outliving the event
         // system, not whether install succeeded.
         auto tap = std::make_shared<TapInstallation>(os.eventSystem());
         (void)tap->install(platform::TapOptions::listenOnly, ~std::uint64_t{0},
                            [](platform::EventType, platform::Event&) { return platform::TapResult::pass; });
         return Kept{tap, [tap] { tap->remove(); }};
       }},
      {"ListenTap", stopped,
       [](PlatformServices& os, Place&) {
         auto tap = std::make_shared<ListenTap>(os.eventSystem(), [](const RawEvent&) {});
         tap->start();
         return Kept{tap, [tap] { tap->stop(); }};
       }},
      {"ActiveTap", stopped,
       [](PlatformServices& os, Place&) {
         auto tap = std::make_shared<ActiveTap>(os.eventSystem(), os.accessibility());
         tap->start();
         return Kept{tap, [tap] { tap->stop(); }};
       }},
      {"WindowsKeysTap", stopped,
       [](PlatformServices& os, Place&) {
         auto tap = std::make_shared<WindowsKeysTap>(os.eventSystem(), os.accessibility(), os.mainQueue());
         (void)tap->start(WindowsKeysContext{});
         return Kept{tap, [tap] { tap->stop(); }};
       }},
      {"MouseButtonTap", stopped,
       [](PlatformServices& os, Place&) {
         auto tap = std::make_shared<MouseButtonTap>(os.eventSystem(), os.accessibility(), os.mainQueue());
         (void)tap->start();
         return Kept{tap, [tap] { tap->stop(); }};
       }},
      {"StatusItem", stopped,
       [](PlatformServices& os, Place&) {
         const auto bar = os.statusBar();
         auto item = bar->statusItem();
         // Both the bar and the item are kept, and the stop removes the item from that bar.
         return Kept{together(bar, item), [bar, item] { bar->removeStatusItem(item); }};
       }},
      {"StatusItemController", onlyDropped,
       [](PlatformServices& os, Place&) {
         auto controller = StatusItemController::create(
             {StatusMenuModel::create(), os.statusBar(), os.mainRunLoop(), os.mainQueue(), {}});
         return Kept{controller, {}};
       }},
      {"GlobalHotKey", stopped,
       [](PlatformServices& os, Place&) {
         // "test" is four characters, and fourCharCode's result is dereferenced unchecked.
         auto center = HotKeyCenter::create(*platform::fourCharCode(std::string_view("test")), os.hotKeys());
         (void)center->registerHotKey(hotKey, [] {});
         return Kept{center, [center] { center->unregisterAll(); }};
       }},
      {"NotificationObserver", stopped,
       [](PlatformServices& os, Place&) {
         // The Subscription is moved behind a shared_ptr so it fits Kept::handle. The post queues
         // the observer's block on the main queue for taken()'s run to deliver.
         auto token = std::make_shared<platform::Subscription>(
             os.notificationCenter()->addObserver("n", nullptr, os.mainQueue(), [](const platform::Notification&) {}));
         os.notificationCenter()->post("n");
         return Kept{token, [token] { token->cancel(); }};
       }},
      {"DistributedNotificationObserver", stopped,
       [](PlatformServices& os, Place&) {
         // Same shape as the local center, but over distributed notifications and with no queue
         // argument.
         auto token = std::make_shared<platform::Subscription>(os.distributedNotifications()->addObserver(
             "n", std::nullopt, [](const platform::DistributedNotification&) {}));
         (void)os.distributedNotifications()->post("n");
         return Kept{token, [token] { token->cancel(); }};
       }},
      {"InputSourceObserver", onlyDropped,
       [](PlatformServices& os, Place&) {
         auto directory = std::make_shared<LiveInputSourceDirectory>(os.inputSources(), os.mainQueue());
         return Kept{directory, {}};
       }},
      {"SystemEventObserver", stopped,
       [](PlatformServices& os, Place&) {
         auto observer = std::make_shared<SystemEventObserver>(os.workspace(), os.inputSources(), os.mainQueue());
         observer->start();
         return Kept{observer, [observer] { observer->stop(); }};
       }},
      {"FrontmostAppObserver", onlyDropped,
       [](PlatformServices& os, Place&) {
         auto observer = FrontmostAppObserver::create(os.workspace(), os.mainQueue());
         return Kept{observer, {}};
       }},
      {"InputSourceSwitcher", stopped,
       [](PlatformServices& os, Place&) {
         auto switcher = std::make_shared<InputSourceSwitcher>(std::make_shared<InputSourceCatalog>(os.inputSources()),
                                                               os.mainRunLoop());
         // The stop asks for a switch, which reaches through the catalog to the input sources and
         // through the run loop, after the machine went.
         return Kept{switcher, [switcher] { (void)switcher->switchTo("com.apple.keylayout.ABC", std::nullopt, 0.1); }};
       }},
      {"HIDManager", stopped,
       [](PlatformServices& os, Place&) {
         const auto hid = os.hid();
         auto manager = std::make_shared<platform::HIDManager>(*hid);
         const platform::WeakRunLoop loop = os.mainRunLoop();
         manager->scheduleWithRunLoop(loop, RunLoop::commonModes);
         (void)manager->open();
         // The stop closes the manager, then unschedules it from the loop it was scheduled on. It
         // uses the captured loop value because os is gone by then.
         return Kept{manager, [manager, loop] {
                       (void)manager->close();
                       manager->unscheduleFromRunLoop(loop, RunLoop::commonModes);
                     }};
       }},
      {"HIDParameterConnection", stopped,
       [](PlatformServices& os, Place&) {
         std::shared_ptr<platform::HIDParameterConnection> connection = os.hid()->openParameterConnection();
         // The stop reads one parameter through the connection. value starts at 0 so nothing
         // uninitialized is passed.
         return Kept{connection, [connection] {
                       std::uint32_t value = 0;
                       (void)connection->getParameter(platform::HIDSystem::parameterFunctionKeyMode, value);
                     }};
       }},
      {"LiveFunctionKeyMode", stopped,
       [](PlatformServices& os, Place&) {
         auto mode = std::make_shared<LiveFunctionKeyMode>(os.hid(), os.globalDefaults());
         // The stop writes the mode back through the HID service and the global defaults.
         return Kept{mode, [mode] { (void)mode->setStandardFunctionKeys(true); }};
       }},
      {"LiveInputDeviceWatcher", onlyDropped,
       [](PlatformServices& os, Place&) {
         auto watcher = std::make_shared<LiveInputDeviceWatcher>(os.hid(), os.mainRunLoop());
         watcher->start([] {});
         return Kept{watcher, {}};
       }},
      {"BluetoothInputConnectionSource", onlyDropped,
       [](PlatformServices& os, Place&) {
         auto source = std::make_shared<BluetoothInputConnectionSource>(os.hid(), os.mainRunLoop());
         source->start([](const ConnectionSignal&) {});
         return Kept{source, {}};
       }},
      {"USBConnectionSource", onlyDropped,
       [](PlatformServices& os, Place&) {
         auto source = std::make_shared<USBConnectionSource>(os.ioRegistry(), os.mainQueue());
         source->start([](const ConnectionSignal&) {});
         return Kept{source, {}};
       }},
      {"PowerSourceNotification", stopped,
       [](PlatformServices& os, Place&) {
         auto notification = os.power()->createNotificationRunLoopSource([] {});
         const platform::WeakRunLoop loop = os.mainRunLoop();
         notification->addToRunLoop(loop, RunLoop::commonModes);
         return Kept{notification,
                     [notification, loop] { notification->removeFromRunLoop(loop, RunLoop::commonModes); }};
       }},
      {"PowerSourceWatcher", stopped,
       [](PlatformServices& os, Place&) {
         auto watcher = std::make_shared<PowerSourceWatcher>([] {}, os.power(), os.mainRunLoop());
         watcher->start();
         return Kept{watcher, [watcher] { watcher->stop(); }};
       }},
      {"AudioListener", stopped,
       [](PlatformServices& os, Place&) {
         const auto audio = os.audio();
         // The listener object wraps the token the audio service returns, and the stop cancels
         // that token.
         auto listener = std::make_shared<platform::AudioHardware::Listener>(
             audio->addPropertyListenerBlock(platform::AudioHardware::systemObject, {}, os.mainQueue(),
                                             [](const std::vector<platform::AudioPropertyAddress>&) {}));
         return Kept{listener, [listener] { listener->token.cancel(); }};
       }},
      {"CoreAudioDeviceService", onlyDropped,
       [](PlatformServices& os, Place&) {
         auto service = std::make_shared<CoreAudioDeviceService>(os.audio(), os.mainQueue());
         service->observeDeviceChanges([] {});
         return Kept{service, {}};
       }},
      {"BluetoothAudioConnectionSource", onlyDropped,
       [](PlatformServices& os, Place&) {
         auto source = std::make_shared<BluetoothAudioConnectionSource>(os.audio(), os.mainQueue());
         source->start([](const ConnectionSignal&) {});
         return Kept{source, {}};
       }},
      {"FileEventStream", stopped,
       [](PlatformServices& os, Place& place) {
         const platform::WeakDispatchQueue main = os.mainQueue();
         // The stream's dispatcher forwards each job onto the captured main queue value.
         auto stream = std::make_shared<platform::FileSystemEventStream>(
             place.files.path(), std::nullopt, 0.0, [main](std::function<void()> job) { main.async(std::move(job)); },
             [](std::vector<platform::FileSystemEvent>) {});
         (void)stream->start();
         return Kept{stream, [stream] { stream->stop(); }};
       }},
      {"ClipboardWatcher", stopped,
       [](PlatformServices& os, Place& place) {
         auto settings = std::make_shared<NotesSettings>(os.standardDefaults());
         // The store gets its own dispatch queue and the machine's wall clock. Its file lies in
         // Place, which outlives the machine.
         auto store =
             ClipboardHistoryStore::create(place.files.file("history.json"), settings->retention(),
                                           settings->maxCount(), ClipboardHistoryStore::defaultMaxTotalBytes,
                                           std::make_shared<platform::DispatchQueue>("history"), os.wallClock());
         auto watcher = ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(os.pasteboard(), os.workspace()),
                                                 store, settings, os.mainRunLoop());
         watcher->refresh();
         return Kept{watcher, [watcher] { watcher->stop(); }};
       }},
      {"WindowAnimation", stopped,
       [](PlatformServices& os, Place&) {
         // Shown and mid-animation when the machine goes; the stop closes the window then.
         auto window = os.windowServer()->makeWindow({.title = "Kept"});
         window->orderFront();
         window->animateAlpha(0, 5, [] {});
         return Kept{window, [window] { window->close(); }};
       }},
      {"URLReceiver", onlyDropped,
       [](PlatformServices& os, Place& place) {
         auto receiver = std::make_shared<platform::URLReceiver>(platform::URLReceiver::Options{
             .socketPath = place.run.file("app.socket"), .loop = os.mainRunLoop(), .onURL = [](const std::string&) {}});
         return Kept{receiver, {}};
       }},
      {"InputMethodServer", onlyDropped,
       [](PlatformServices& os, Place& place) {
         auto server = std::make_shared<platform::InputMethodServer>(
             platform::InputMethodServer::Options{
                 .connectionName = "Kept_Connection", .folder = place.run.path(), .loop = os.mainRunLoop()},
             [] { return nullptr; });
         return Kept{server, {}};
       }},
      {"Application", stopped,
       [](PlatformServices& os, Place&) {
         // The stop runs the whole launch after the machine went. run must return 0, and after
         // terminate the lock that the fixture's bundleIdentifier makes available must no longer
         // be held.
         const std::shared_ptr<platform::Application> app = os.application();
         return Kept{app, [app] {
                       app->finishLaunching();
                       EXPECT_EQ(app->run(), 0);
                       app->terminate();
                       EXPECT_FALSE(app->holdsLock());
                     }};
       }},
  };
  return all;
}

// Copies only rows with hasStop set, so ASSERT_TRUE(kept.stop) in StoppedAfterTheMachine holds for
// every row that the other suite finds consistent.
std::vector<HandleKind> kindsWithAStop() {
  std::vector<HandleKind> some;
  for (const HandleKind& kind : kinds()) {
    if (kind.hasStop) some.push_back(kind);
  }
  return some;
}

class OutlivingTheMachine : public ::testing::TestWithParam<HandleKind> {
 protected:
  OutlivingTheMachine() {
    // The clock is passed by address. Members are destroyed in reverse order, so the machine goes
    // before place and clock at fixture teardown, even when a test has not already reset it.
    machine = std::make_unique<PlatformServices>(PlatformServices::Options{
        .clock = &clock,
        .ephemeralDefaults = true,
        .notificationFolder = place.run.file("notifications"),
        .runtimeFolder = place.run.path(),
        .homeFolder = place.home.path(),
        // The app's own, so that its launch has a lock to take.
        .bundleIdentifier = "net.example.kept",
        .tools = std::make_shared<testing_support::NoTools>(),
    });
    // Binds the machine to the thread that runs the test; the machine's loop and queues are driven
    // from here.
    machine->bindMainThread();
  }

  // Made over the machine, and what was posted for it run, as it would be
  // in a program that ran a while.
  Kept taken() {
    // Each test makes the handle with its own row's take, over a fresh machine and place.
    Kept kept = GetParam().take(*machine, place);
    // Advances the manual clock by 1 and runs the loop, so posted work and delivered notifications
    // run first, while longer delays stay pending.
    machine->mainRunLoop().runUntil(clock.now() + 1);
    return kept;
  }

  // Manual time starting at 5000; it moves only when a loop is run until a later time.
  platform::ManualClock clock{5000};
  Place place;
  // Held by pointer so a test can destroy the machine with reset while its handle is still held.
  std::unique_ptr<PlatformServices> machine;
};

// Over the kinds of handle that have a stop: for the others this would be
// the drop test again.
class StoppedAfterTheMachine : public OutlivingTheMachine {};

TEST_P(StoppedAfterTheMachine, IsStoppedAndDroppedAfterItsMachineWent) {
  Kept kept = taken();
  // A row in this suite without a stop would make the call below meaningless, so the test fails
  // here instead.
  ASSERT_TRUE(kept.stop);
  // The order is the point: the machine goes, then the stop, then the drop.
  machine.reset();
  kept.stop();
  // Assigning an empty Kept destroys both the handle and the stop, including the owners the stop's
  // lambda had captured.
  kept = {};
}

TEST_P(OutlivingTheMachine, IsDroppedAfterItsMachineWent) {
  Kept kept = taken();
  // Also catches a row whose hasStop flag disagrees with whether it returns a stop.
  EXPECT_EQ(static_cast<bool>(kept.stop), GetParam().hasStop) << "the row says whether its handle has a stop";
  machine.reset();
  kept = {};
}

// Names each instance by its row, for example EveryKindOfHandle/OutlivingTheMachine.RunLoopTimer.
const auto kindName = [](const ::testing::TestParamInfo<HandleKind>& kind) { return std::string(kind.param.name); };

INSTANTIATE_TEST_SUITE_P(EveryKindOfHandle, OutlivingTheMachine, ::testing::ValuesIn(kinds()), kindName);
// Same prefix as the line above; the suite name tells the two instantiations apart.
INSTANTIATE_TEST_SUITE_P(EveryKindOfHandle, StoppedAfterTheMachine, ::testing::ValuesIn(kindsWithAStop()), kindName);

// The app's modules as the launch builds and starts them, over a machine
// that goes first: the quit's steps, then the modules going, find nothing
// of it.
TEST(AppModulesOutlivingTheMachine, QuitAndGoAfterTheirMachineWent) {
  // Declared before the machine, so the folders outlive it within this test.
  testing_support::TempDir home, resources, files;
  // Fixes the language to English with the source-tree tables for this test's scope.
  const L10n::Override english{L10nLanguage::en, sourceTreeTables()};
  platform::ManualClock clock{5000};
  auto machine = std::make_unique<PlatformServices>(PlatformServices::Options{
      .clock = &clock,
      .ephemeralDefaults = true,
      .notificationFolder = files.file("notifications"),
      .homeFolder = home.path(),
      .resourcesFolder = resources.path(),
      .tools = std::make_shared<testing_support::NoTools>(),
  });
  machine->bindMainThread();
  // Config is read from a file under files, so nothing outside the temporary folders is used.
  const LaunchOptions launch{.appVersion = "1.4.0", .configOverride = files.file("config.json")};
  AppFeatureList features;
  {
    // The services object is scoped to this block. Only the feature list is kept, so the modules
    // must work without the services that built them.
    FeatureServices services(*machine, launch, StatusMenuModel::create(), [] {});
    addFeatures(services);
    // The list taken here is all that stays of what addFeatures built.
    features = services.features();
  }
  // Start, let the loop run 3, retry, and run 3 again, as a launch would before the app settles.
  startFeatures(features);
  machine->mainRunLoop().runUntil(clock.now() + 3);
  retryFeatures(features);
  machine->mainRunLoop().runUntil(clock.now() + 3);

  // The machine goes before the quit, so the quit's steps and the modules' destruction run with it
  // gone.
  machine.reset();
  quitFeatures(features);
  // Clearing the list drops the last owners this test holds of the modules.
  features.clear();
}

}  // namespace
}  // namespace pommelbox
