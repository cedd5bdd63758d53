// What needs a run loop or a queue, made from links kept past their machine
// (the platform services, and their main loop and queue with them, gone):
// a link to no loop or queue is the caller's error and is refused, but a
// link whose loop went is no error. The holder is made without complaint and
// is inert: used as product code uses it once made, it makes no folder,
// socket or lock file and reads nothing of the world.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputMethod/InputMethodServer.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"
#include "PommelboxCore/Typo/SourceReturnWatcher.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/Battery/BatterySources.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Devices/ConnectedDeviceList.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerPanelController.h"
#include "PommelboxUI/Drawer/DrawerPresenting.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Drawer/PointerWatcher.h"
#include "PommelboxUI/Pro/AXWindows.h"
#include "PommelboxUI/Pro/FocusOverlayController.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Search/FileOpening.h"
#include "PommelboxUI/Search/SearchFakes.h"
#include "PommelboxUI/Search/SearchViewModel.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "Support/ManualQueue.h"
#include "Support/SimulatedMachine.h"
#include "Support/TempDir.h"

namespace pommelbox::made_after_the_machine_tests {
namespace {

using platform::PlatformServices;

// A default-made link is the "link to none" that RefusesALinkToNone passes. A link taken from a
// machine that was then destroyed is expired but not null.
struct Links {
  platform::WeakRunLoop loop;
  platform::WeakDispatchQueue queue;
};

// What the test keeps besides the machine.
struct Place {
  // Where a holder is told to keep its files: it must stay empty.
  testing_support::TempDir own;
  // What the test itself needs on disk.
  testing_support::TempDir fixtures;
  // Reads a holder made of its sources, from whatever thread.
  std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
};

// Makes the holder over the links given, and uses it as product code does
// once it is made; what else it needs was taken from the machine before.
using Make = std::function<std::shared_ptr<void>(const Links&)>;

// The links a holder needs: a link to none of them is refused.
enum class Needs { loop, queue, loopAndQueue };

// `prepare` runs while the machine is alive. It takes everything the holder needs from the
// services, and hands back the Make that is called later over the links under test. `needs` picks
// which missing link must make that call throw.
struct Holder {
  const char* name;
  Needs needs;
  std::function<Make(PlatformServices&, Place&)> prepare;
};

// Lets the test framework print a Holder by its name.
void PrintTo(const Holder& holder, std::ostream* out) { *out << holder.name; }

// A source of readings that counts its reads and finds nothing.
template <class Source>
class Counted final : public Source {
 public:
  // Shares one counter with Place, so reads made on any thread of any source are counted together.
  explicit Counted(std::shared_ptr<std::atomic<int>> reads) : reads_(std::move(reads)) {}
  // Takes its return type from the base source's read(). It counts the call, then returns a
  // value-initialized result, which stands for finding nothing.
  decltype(std::declval<Source&>().read()) read() override {
    ++*reads_;
    return {};
  }

 private:
  std::shared_ptr<std::atomic<int>> reads_;
};

// Opening and revealing a file do nothing.
class NoOpener final : public FileOpening {
 public:
  void open(const std::string&) override {}
  void reveal(const std::string&) override {}
};

// A drawer that is never shown and has no frame. show and hide do nothing.
class HiddenDrawer final : public DrawerPresenting {
 public:
  bool isShown() const override { return false; }
  std::optional<ScreenRect> frame() const override { return std::nullopt; }
  void show(DrawerTriggerKind, const DrawerScreen&, bool) override {}
  void hide() override {}
};

// Built once and shared by every test in the suite. Each entry's Make builds its holder and then
// calls what product code would call next. The EXPECTs inside check that nothing started: no
// listening, no posting, no launch.
const std::vector<Holder>& holders() {
  static const std::vector<Holder> all = {
      {"URLReceiver", Needs::loop,
       [](PlatformServices&, Place& place) -> Make {
         // The socket path lies in the folder that must stay empty, so a receiver that listened
         // would show up there.
         return [socket = place.own.file("app.sock")](const Links& links) {
           auto receiver = std::make_shared<platform::URLReceiver>(platform::URLReceiver::Options{
               .socketPath = socket, .loop = links.loop, .onURL = [](const std::string&) {}});
           EXPECT_FALSE(receiver->isListening());
           return receiver;
         };
       }},
      {"DistributedNotificationCenter", Needs::loop,
       [](PlatformServices&, Place& place) -> Make {
         return [folder = place.own.file("notifications")](const Links& links) {
           auto center = std::make_shared<platform::DistributedNotificationCenter>(
               platform::DistributedNotificationCenter::Options{.folder = folder, .loop = links.loop});
           // The observer's subscription is returned with the center in one pair, so both live
           // until the test drops the holder.
           auto token = std::make_shared<platform::Subscription>(
               center->addObserver("n", std::nullopt, [](const platform::DistributedNotification&) {}));
           EXPECT_FALSE(center->post("n"));
           return std::make_shared<std::pair<decltype(center), decltype(token)>>(center, token);
         };
       }},
      {"InputMethodServer", Needs::loop,
       [](PlatformServices&, Place& place) -> Make {
         return [folder = place.own.file("run")](const Links& links) {
           auto server = std::make_shared<platform::InputMethodServer>(
               platform::InputMethodServer::Options{
                   .connectionName = "Made_Connection", .folder = folder, .loop = links.loop},
               [] { return nullptr; });
           EXPECT_NE(server->status(), platform::InputMethodServer::Status::listening);
           return server;
         };
       }},
      {"Application", Needs::loop,
       [](PlatformServices& os, Place& place) -> Make {
         return [center = os.notificationCenter(), windows = os.windowServer(), bar = os.statusBar(),
                 folder = place.own.file("run")](const Links& links) {
           auto app = std::make_shared<platform::Application>(
               platform::Application::Options{.mainLoop = links.loop,
                                              .notificationCenter = center,
                                              .windowServer = windows,
                                              .statusBar = bar,
                                              .bundleIdentifier = "net.example.menubar",
                                              .runtimeFolder = folder,
                                              .urlSchemes = {"pommelbox"}});
           // Over a gone loop, finishLaunching must leave the app unlaunched.
           app->finishLaunching();
           EXPECT_FALSE(app->hasFinishedLaunching());
           app->terminate(3);
           // run must return the status given to terminate straight away, without waiting on a
           // loop.
           EXPECT_EQ(app->run(), 3) << "the status terminate gave, at once";
           return app;
         };
       }},
      {"StatusItemController", Needs::loopAndQueue,
       [](PlatformServices& os, Place&) -> Make {
         return [bar = os.statusBar()](const Links& links) {
           return StatusItemController::create({StatusMenuModel::create(), bar, links.loop, links.queue, {}});
         };
       }},
      {"BatteryMonitor", Needs::queue,
       [](PlatformServices& os, Place& place) -> Make {
         // Both sources feed the shared counter. start and refresh must leave it at 0, as
         // IsInertOverLinksWhoseLoopWent checks.
         return [defaults = os.standardDefaults(), reads = place.reads](const Links& links) {
           auto monitor = BatteryMonitor::create({.settings = std::make_shared<BatterySettings>(defaults),
                                                  .source = std::make_shared<Counted<BatterySource>>(reads),
                                                  .healthSource = std::make_shared<Counted<BatteryHealthSource>>(reads),
                                                  .mainQueue = links.queue});
           monitor->start();
           monitor->refresh();
           return monitor;
         };
       }},
      {"FocusOverlayController", Needs::loopAndQueue,
       [](PlatformServices& os, Place&) -> Make {
         // The window list is built at prepare time from the live workspace, accessibility and
         // screens.
         return [server = os.windowServer(), screens = os.screens(), workspace = os.workspace(),
                 windows = std::make_shared<AXWindows>(os.workspace(), os.accessibility(), os.screens())](
                    const Links& links) {
           auto overlay = FocusOverlayController::create(
               {server, screens, windows, workspace, links.loop, links.queue, {14, 4, 0}});
           // A show for 0.4 and then a hide, over links whose loop and queue are gone.
           overlay->show(0.4);
           overlay->hide();
           return overlay;
         };
       }},
      {"ProController", Needs::loop,
       [](PlatformServices& os, Place&) -> Make {
         return [defaults = os.standardDefaults()](const Links& links) {
           // This controller gets its loop through the links. CatCoordinator's entry below instead
           // makes its own over the machine's live loop.
           auto pro = ProController::ephemeral(*defaults, links.loop);
           pro->start();
           return pro;
         };
       }},
      {"ConnectedDeviceList", Needs::queue,
       [](PlatformServices&, Place& place) -> Make {
         return [reads = place.reads](const Links& links) {
           auto list = ConnectedDeviceList::create(
               {.source = std::make_shared<Counted<ConnectedDeviceSource>>(reads), .mainQueue = links.queue});
           list->refresh();
           return list;
         };
       }},
      {"SearchViewModel", Needs::queue,
       [](PlatformServices& os, Place& place) -> Make {
         // The search service is built at prepare time on a manual queue. Its snapshot path lies
         // under `fixtures`, not `own`, so what the service writes there does not count against
         // the holder.
         auto work = std::make_shared<testing_support::ManualQueue>();
         auto service =
             SearchService::create(SearchSettings::ephemeral(), std::make_shared<search_fakes::FakeAccess>(),
                                   std::make_shared<search_fakes::FakeEvents>(), place.fixtures.file("search.snap"), {},
                                   work->scheduler(), work->scheduler());
         return [work, service, pasteboard = os.pasteboard()](const Links& links) {
           // Runs a job at once on the calling thread. It is used for both background work and
           // delivery.
           const auto atOnce = [](std::function<void()> job) { job(); };
           auto model = SearchViewModel::create({.service = service,
                                                 .opener = std::make_shared<NoOpener>(),
                                                 .pasteboard = pasteboard,
                                                 .background = atOnce,
                                                 .deliver = atOnce,
                                                 .mainQueue = links.queue});
           // The queue is returned with the model, so the service's scheduler outlives the model.
           return std::make_shared<std::pair<decltype(work), decltype(model)>>(work, model);
         };
       }},
      {"DrawerCoordinator", Needs::queue,
       [](PlatformServices& os, Place&) -> Make {
         return [defaults = os.standardDefaults(), monitors = os.eventMonitors(),
                 hotKeys = os.hotKeys()](const Links& links) {
           auto coordinator = DrawerCoordinator::create(
               std::make_shared<DrawerSettings>(defaults), std::make_shared<HiddenDrawer>(),
               PointerWatcher::create(monitors), HotKeyCenter::create(*platform::fourCharCode("PDRW"), hotKeys),
               {.screenUnderMouse = [] { return std::optional<DrawerScreen>(); },
                .mouseLocation = [] { return ScreenPoint{}; },
                .now = [] { return 0.0; },
                .isDraggingFiles = [] { return false; },
                .buttonDown = [] { return false; },
                .schedule = [queue = links.queue](
                                double seconds,
                                std::function<void()> action) { queue.asyncAfter(seconds, std::move(action)); },
                .mainQueue = links.queue});
           coordinator->start();
           return coordinator;
         };
       }},
      {"DrawerPanelController", Needs::queue,
       [](PlatformServices& os, Place&) -> Make {
         return [windows = os.windowServer(), monitors = os.eventMonitors()](const Links& links) {
           return DrawerPanelController::create({},
                                                {.windows = windows, .monitors = monitors, .mainQueue = links.queue});
         };
       }},
      {"CutNoticeController", Needs::loop,
       [](PlatformServices& os, Place&) -> Make {
         return [windows = os.windowServer(), screens = os.screens(), workspace = os.workspace()](const Links& links) {
           auto notices = CutNoticeController::create({windows, screens, workspace, links.loop});
           // Shows a notice for 2 over a gone loop.
           notices->show("Cut", 2);
           return notices;
         };
       }},
      {"CatController", Needs::loopAndQueue,
       [](PlatformServices& os, Place&) -> Make {
         return [defaults = os.standardDefaults(), windows = os.windowServer(), screens = os.screens(),
                 workspace = os.workspace(), center = os.notificationCenter(), events = os.eventSystem(),
                 pointer = os.eventMonitors(), power = os.power()](const Links& links) {
           auto cat = CatController::create({.settings = std::make_shared<CatSettings>(defaults),
                                             .windows = windows,
                                             .screens = screens,
                                             .workspace = workspace,
                                             .notifications = center,
                                             .events = events,
                                             .pointer = pointer,
                                             .power = power,
                                             .mainRunLoop = links.loop,
                                             .mainQueue = links.queue,
                                             .uptime = [] { return 0.0; },
                                             .now = [] { return 0.0; }});
           cat->start();
           return cat;
         };
       }},
      {"CatCoordinator", Needs::queue,
       [](PlatformServices& os, Place&) -> Make {
         return [defaults = os.standardDefaults(),
                 pro = ProController::ephemeral(*os.standardDefaults(), os.mainRunLoop())](const Links& links) {
           auto coordinator = std::make_shared<CatCoordinator>(
               CatCoordinator::Dependencies{.cat = std::make_shared<NoCat>(),
                                            .settings = std::make_shared<CatSettings>(defaults),
                                            .pro = pro,
                                            .mainQueue = links.queue});
           coordinator->start();
           return coordinator;
         };
       }},
      {"SourceReturnWatcher", Needs::queue,
       [](PlatformServices& os, Place&) -> Make {
         return [events = os.eventSystem(),
                 sources = std::make_shared<InputSourceCatalog>(os.inputSources())](const Links& links) {
           // start's result is deliberately ignored. Only the lack of effects and the absence of a
           // throw are checked.
           auto watcher = SourceReturnWatcher::create({events, sources, links.queue});
           (void)watcher->start("com.apple.keylayout.ABC", 5);
           return watcher;
         };
       }},
      {"LiveTypoReplacer", Needs::queue,
       [](PlatformServices& os, Place&) -> Make {
         return [events = os.eventSystem(), accessibility = os.accessibility(),
                 sources = std::make_shared<InputSourceCatalog>(os.inputSources()), workspace = os.workspace(),
                 defaults = os.standardDefaults()](const Links& links) {
           return LiveTypoReplacer::create({.events = events,
                                            .accessibility = accessibility,
                                            .sources = sources,
                                            .workspace = workspace,
                                            .defaults = defaults,
                                            .mainQueue = links.queue});
         };
       }},
  };
  return all;
}

// Every file and folder under `folder`, relative to it.
std::set<std::string> madeIn(const std::string& folder) {
  // Lists every entry under `folder`, relative to it. An empty folder gives an empty set.
  std::set<std::string> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    made.insert(std::filesystem::relative(entry.path(), folder).string());
  return made;
}

// Runs once for each holder. The machine is built on a manual clock at 5000, with ephemeral
// defaults, its folders under `fixtures`, a home of its own, and no tools. `prepare` runs in the
// constructor, while the machine still exists. `clock`, `home` and `place` are declared before
// `machine`, so they are built before it and destroyed after it, and `machine` may point at
// `clock`.
class MadeAfterItsMachine : public ::testing::TestWithParam<Holder> {
 protected:
  MadeAfterItsMachine() {
    machine = std::make_unique<PlatformServices>(PlatformServices::Options{
        .clock = &clock,
        .ephemeralDefaults = true,
        .notificationFolder = place.fixtures.file("notifications"),
        .runtimeFolder = place.fixtures.path(),
        .homeFolder = home.path(),
        .tools = std::make_shared<testing_support::NoTools>(),
    });
    machine->bindMainThread();
    make = GetParam().prepare(*machine, place);
  }

  platform::ManualClock clock{5000};
  testing_support::TempDir home;
  Place place;
  std::unique_ptr<PlatformServices> machine;
  Make make;
};

TEST_P(MadeAfterItsMachine, IsInertOverLinksWhoseLoopWent) {
  // Links taken from the live machine, which is then destroyed. They must end up expired but not
  // null, so this run tests a loop that went and not a link to none.
  const Links gone{machine->mainRunLoop(), machine->mainQueue()};
  machine.reset();
  ASSERT_TRUE(gone.loop.expired() && !gone.loop.isNull());
  ASSERT_TRUE(gone.queue.expired() && !gone.queue.isNull());

  std::shared_ptr<void> holder;
  // Making the holder must not throw over links whose loop went.
  ASSERT_NO_THROW(holder = make(gone));
  // The holder's own folder must still be empty.
  EXPECT_EQ(madeIn(place.own.path()), std::set<std::string>{}) << "made in its folder";
  // Gone, it has waited for whatever a queue of its own was reading.
  holder.reset();
  // No source may have been read, even after the holder is gone.
  EXPECT_EQ(*place.reads, 0) << "read its sources for nobody";
}

// Over a live machine, a holder that needs a loop must throw invalid_argument for a null loop. One
// that needs a queue must throw for a null queue. A holder that needs both is tried both ways.
TEST_P(MadeAfterItsMachine, RefusesALinkToNone) {
  const Links live{machine->mainRunLoop(), machine->mainQueue()};
  const Needs needs = GetParam().needs;
  if (needs != Needs::queue) {
    EXPECT_THROW(make({{}, live.queue}), std::invalid_argument) << "no loop";
  }
  if (needs != Needs::loop) {
    EXPECT_THROW(make({live.loop, {}}), std::invalid_argument) << "no queue";
  }
}

// One instance of each test per holder, named by its `name` field.
INSTANTIATE_TEST_SUITE_P(EveryHolderOfALoopOrQueue, MadeAfterItsMachine, ::testing::ValuesIn(holders()),
                         [](const ::testing::TestParamInfo<Holder>& holder) { return std::string(holder.param.name); });

}  // namespace
}  // namespace pommelbox::made_after_the_machine_tests
