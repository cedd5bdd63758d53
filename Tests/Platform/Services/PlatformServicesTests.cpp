/*
 * Checks PlatformServices, the root that builds one simulated machine: its main run loop and queue
 * on a given clock, its folders, defaults domains, login item, tools, workspace and the other
 * services reached through accessors. Options chosen at construction fix the folders and starting
 * states; later changes to HOME or XDG_CONFIG_HOME move nothing. Main-thread work runs only once
 * bindMainThread has been called on the thread that runs the loop, and the binding lasts while the
 * root lives. Roots in one process share nothing unless given the same notification or runtime
 * folder or the same defaults seed.
 */
#include "Platform/Services/PlatformServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"
#include "Platform/AppKit/ProcessLock.h"
#include "Platform/AppKit/SavePanel.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/StatusBar.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DefaultsSeed.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ToolRunner.h"
#include "Platform/HID/HIDManager.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Network/HttpTransport.h"
#include "Platform/Power/PowerManagement.h"
#include "Platform/Privacy/FullDiskAccess.h"
#include "Platform/Privacy/FullDiskAccessControl.h"
#include "Platform/ServiceManagement/LoginItem.h"
#include "Support/CapturedLog.h"
#include "Support/OtherUsers.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

// The root is handed a pointer to the clock, so the clock must outlive it; ephemeral defaults keep
// every domain in memory and leave no file behind.
PlatformServices::Options inMemory(ManualClock& clock) { return {.clock = &clock, .ephemeralDefaults = true}; }

// Reads a whole file as bytes; a file that cannot be opened reads as empty.
std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Jobs can be queued on the main queue from any thread, but running the main loop throws
// std::logic_error until a thread is bound, and only that thread then counts as main.
TEST(PlatformServices, TheMainLoopRunsOnlyOnTheThreadBoundAsMain) {
  ManualClock clock;
  PlatformServices services(inMemory(clock));
  bool ran = false;
  services.mainQueue().async([&] { ran = true; });
  EXPECT_FALSE(services.isMainThread());
  EXPECT_THROW(services.mainRunLoop().runPending(), std::logic_error);

  services.bindMainThread();
  EXPECT_TRUE(services.isMainThread());
  bool otherIsMain = true;
  std::thread([&] { otherIsMain = services.isMainThread(); }).join();
  EXPECT_FALSE(otherIsMain);

  services.mainRunLoop().runPending();
  EXPECT_TRUE(ran);  // posted before the binding, run after it
}

// The thread a root binds is the one main-thread-only calls are checked
// against, while the root lives (MainThread.h).
TEST(PlatformServices, TheBoundThreadIsTheCheckedMainThreadWhileTheRootLives) {
  // Asks isOnMainThread from a newly made thread, which passes only while no root has a bound main
  // thread.
  const auto otherThreadPasses = [] {
    bool passes = false;
    std::thread([&] { passes = isOnMainThread(); }).join();
    return passes;
  };
  ManualClock clock;
  {
    PlatformServices services(inMemory(clock));
    EXPECT_TRUE(otherThreadPasses());  // nothing bound yet
    services.bindMainThread();
    // Binding again from the same thread is allowed.
    services.bindMainThread();
    EXPECT_TRUE(isOnMainThread());
    EXPECT_FALSE(otherThreadPasses());
  }
  // Destroying the root drops its binding, so any thread passes again.
  EXPECT_TRUE(otherThreadPasses());
}

// The machine goes while another thread waits on its main queue, which
// nothing runs meanwhile: the wait ends, and says the job never ran.
TEST(PlatformServices, ASyncOntoTheMainQueueReturnsWhenTheMachineGoes) {
  ManualClock clock;
  auto services = std::make_unique<PlatformServices>(inMemory(clock));
  services->bindMainThread();
  // The weak handle outlives the root, so the waiting thread can still call sync after the reset.
  const WeakDispatchQueue main = services->mainQueue();
  std::promise<void> started;
  bool ran = false;
  bool answered = true;
  std::thread syncing([&] {
    // The promise only orders the reset after the thread has started; sync must answer false and
    // skip the job whether it began waiting before or after the root went.
    started.set_value();
    answered = main.sync([&ran] { ran = true; });
  });
  started.get_future().wait();
  services.reset();
  syncing.join();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(ran);
}

TEST(PlatformServices, ServicesRunOnTheMainLoopAndItsClock) {
  // The clock starts at 500, so the uptime clock and the event system both read 500, and a timer
  // 300 later runs when the loop is advanced to 800.
  ManualClock clock{500};
  PlatformServices services(inMemory(clock));
  services.bindMainThread();
  EXPECT_EQ(services.uptimeClock()(), 500);
  EXPECT_EQ(services.eventSystem()->uptime(), 500);
  // The event system and the main queue both drive the root's main run loop, not loops of their
  // own.
  EXPECT_TRUE(services.eventSystem()->runLoop().refersTo(services.mainRunLoop()));
  EXPECT_TRUE(services.mainQueue().runLoop().refersTo(services.mainRunLoop()));

  // A hot key's press reaches the application from the main queue.
  auto hotKeys = services.hotKeys();
  ASSERT_TRUE(
      hotKeys->registerHotKey(2, hot_key_modifiers::control, {1, 1}, GlobalHotKeys::applicationEventTarget()).ref);
  int presses = 0;
  const auto installed = hotKeys->installEventHandler(GlobalHotKeys::applicationEventTarget(),
                                                      [&](const HotKeyEvent&) {
                                                        ++presses;
                                                        return event_status::noError;
                                                      },
                                                      {hotKeyPressedEvent});
  ASSERT_TRUE(installed.ref);
  // The press is queued, not handled at once: the handler runs only when the main loop runs its
  // pending work.
  ASSERT_TRUE(controlOf(*hotKeys).press(2, hot_key_modifiers::control));
  EXPECT_EQ(presses, 0);
  services.mainRunLoop().runPending();
  EXPECT_EQ(presses, 1);

  // Timers of the main loop run on virtual time.
  bool fired = false;
  services.mainQueue().asyncAfter(300, [&] { fired = true; });
  // runUntil moves the manual clock forward to the deadline as it runs the timer.
  services.mainRunLoop().runUntil(clock.now() + 300);
  EXPECT_TRUE(fired);
  EXPECT_EQ(clock.now(), 800);
}

TEST(PlatformServices, TheSimulatedMachineStartsFresh) {
  ManualClock clock;
  PlatformServices services(inMemory(clock));
  // A root with no options shows one screen, AC power, an empty pasteboard, no taps or windows,
  // the default keyboard layout, and the privacy permissions granted.
  EXPECT_EQ(controlOf(*services.inputSources()).currentID(), "com.apple.keylayout.ABC");
  EXPECT_TRUE(services.accessibility()->isProcessTrusted());
  EXPECT_TRUE(services.eventSystem()->preflightListenEventAccess());
  EXPECT_EQ(services.screens()->screens().size(), 1u);
  EXPECT_EQ(services.power()->copyPowerSourcesInfo()->providingType, std::string(power_source_types::ac));
  EXPECT_TRUE(services.pasteboard()->types().empty());
  EXPECT_TRUE(controlOf(*services.eventSystem()).taps().empty());
  EXPECT_TRUE(controlOf(*services.windowServer()).windows().empty());
  EXPECT_FALSE(services.windowServer()->isActive());
  // No request leaves a test's machine.
  try {
    services.httpTransport()->send({.url = "https://pommelfield.net/latest.json"});
    ADD_FAILURE() << "a request went out";
  } catch (const network::UrlError& e) {
    EXPECT_EQ(e.code(), network::UrlError::Code::notConnectedToInternet);
  }
}

// The user's folders and the program's resources: as the process says when
// asked, unless given.
TEST(PlatformServices, FoldersAreTheProcesssUnlessGiven) {
  testing_support::TempHome home;
  ManualClock clock;
  PlatformServices asked(inMemory(clock));
  // Unset folders come from the process's home, here the temporary one, and are derived from it:
  // Library/Application Support and Library/Input Methods.
  EXPECT_EQ(asked.homeFolder(), home.path());
  EXPECT_EQ(asked.applicationSupportFolder(), home.path() + "/Library/Application Support");
  EXPECT_EQ(asked.inputMethodsFolder(), home.path() + "/Library/Input Methods");
  EXPECT_EQ(asked.resourcesFolder(), bundle::resourcePath());
  const std::optional<std::string> recorded = paths::userDatabaseHome();
  // accountHome comes from the user database instead, and an empty record counts as none.
  EXPECT_EQ(asked.accountHome(), recorded && !recorded->empty() ? recorded : std::nullopt)
      << "the user database's, whatever HOME says";

  PlatformServices given({.clock = &clock,
                          .ephemeralDefaults = true,
                          .homeFolder = "/elsewhere/home",
                          .resourcesFolder = "/elsewhere/Resources"});
  EXPECT_EQ(given.homeFolder(), "/elsewhere/home");
  EXPECT_EQ(given.applicationSupportFolder(), "/elsewhere/home/Library/Application Support");
  EXPECT_EQ(given.inputMethodsFolder(), "/elsewhere/home/Library/Input Methods");
  EXPECT_EQ(given.resourcesFolder(), "/elsewhere/Resources");
  EXPECT_EQ(given.accountHome(), "/elsewhere/home") << "a machine given a home is an account of its own";
  // Folders given one by one take precedence over those derived from the given home.
  PlatformServices each({.clock = &clock,
                         .ephemeralDefaults = true,
                         .homeFolder = "/elsewhere/home",
                         .applicationSupportFolder = "/support",
                         .inputMethodsFolder = "/methods"});
  EXPECT_EQ(each.applicationSupportFolder(), "/support");
  EXPECT_EQ(each.inputMethodsFolder(), "/methods");
}

// Left unset, the home is HOME's and the config home $XDG_CONFIG_HOME's
// when that is absolute, else .config in the home: where the login item's
// entry and the defaults files have always been.
TEST(PlatformServices, TheConfigHomeIsXdgConfigHomeWhenAbsoluteElseTheHomesConfig) {
  // Each case sets XDG_CONFIG_HOME for one fresh root: only an absolute value is taken, while
  // unset, empty and relative all fall back to .config in the home. The preferences and trash
  // folders always come from the home.
  testing_support::TempHome home;
  const testing_support::TempDir config;
  ManualClock clock;
  const struct {
    const char* variable;
    std::string configHome;
  } cases[] = {
      {config.path().c_str(), config.path()},
      {nullptr, home.path() + "/.config"},
      {"", home.path() + "/.config"},
      {"relative/config", home.path() + "/.config"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable ? c.variable : "(unset)");
    const testing_support::ScopedEnvironment variable("XDG_CONFIG_HOME", c.variable);
    PlatformServices process(inMemory(clock));
    EXPECT_EQ(process.homeFolder(), home.path());
    EXPECT_EQ(process.configHomeFolder(), c.configHome);
    EXPECT_EQ(process.loginItem()->entryPath(), c.configHome + "/autostart/net.pommelfield.pommelbox.desktop");
    EXPECT_EQ(process.preferencesFolder(), home.path() + "/Library/Preferences");
    EXPECT_EQ(process.trashFolder(), home.path() + "/.local/share/Trash");
  }
}

// A home given is the whole home: its config home is .config in it,
// whatever the process's XDG_CONFIG_HOME says, and the login item's entry
// goes there.
TEST(PlatformServices, AHomeGivenAloneHoldsItsOwnConfigHome) {
  const testing_support::TempDir processConfig;
  const testing_support::ScopedEnvironment variable("XDG_CONFIG_HOME", processConfig.path().c_str());
  const testing_support::TempDir home;
  ManualClock clock;
  // Only the home is given, so the config home is derived from it, and the process's
  // XDG_CONFIG_HOME, set to a real folder above, stays empty.
  PlatformServices services({.clock = &clock, .ephemeralDefaults = true, .homeFolder = home.path()});
  services.bindMainThread();
  EXPECT_EQ(services.configHomeFolder(), home.path() + "/.config");
  services.loginItem()->registerItem();
  EXPECT_TRUE(std::filesystem::exists(home.path() + "/.config/autostart/net.pommelfield.pommelbox.desktop"));
  EXPECT_TRUE(std::filesystem::is_empty(processConfig.path()));
}

// Given a home and a config home, every service of the root keeps to them
// whatever the process's environment names: the defaults files, the login
// item's entry, the save panel's folder and the files Full Disk Access
// guards. Nothing reaches the process's home or config home.
TEST(PlatformServices, EveryServiceKeepsToTheFoldersOfItsRoot) {
  const testing_support::TempHome processHome;
  const testing_support::TempDir processConfig;
  const testing_support::ScopedEnvironment variable("XDG_CONFIG_HOME", processConfig.path().c_str());
  const testing_support::TempDir home;
  const testing_support::TempDir config;
  ManualClock clock;
  // No ephemeralDefaults here, so standardDefaults writes a real file, which must land under the
  // given home's Library/Preferences.
  PlatformServices services({.clock = &clock,
                             .defaultsName = "net.pommelfield.pommelbox.folders",
                             .homeFolder = home.path(),
                             .configHomeFolder = config.path()});
  services.bindMainThread();
  EXPECT_EQ(services.homeFolder(), home.path());
  EXPECT_EQ(services.configHomeFolder(), config.path());

  ASSERT_TRUE(services.standardDefaults()->set("key", "stored"));
  EXPECT_TRUE(std::filesystem::exists(home.path() + "/Library/Preferences/net.pommelfield.pommelbox.folders.json"));
  EXPECT_EQ(services.foreignDefaults("net.pommelfield.pommelbox.folders")->string("key"), "stored");
  services.loginItem()->registerItem();
  EXPECT_TRUE(std::filesystem::exists(config.path() + "/autostart/net.pommelfield.pommelbox.desktop"));
  EXPECT_EQ(services.loginItem()->status(), LoginItem::Status::enabled);
  // The save panel's default folder is the given home, so a name alone becomes a path in it.
  EXPECT_EQ(services.savePanel()->runModal({.nameFieldValue = "report.txt"}), home.path() + "/report.txt");
  std::filesystem::create_directories(home.path() + "/Library/Mail");
  std::ofstream(home.path() + "/Library/Mail/inbox") << "x";
  // After revoke, a mail file in the given home is guarded, so Full Disk Access judges protection
  // by the root's home, not the process's.
  controlOf(*services.fullDiskAccess()).revoke();
  EXPECT_FALSE(services.fullDiskAccess()->openForReading(home.path() + "/Library/Mail/inbox"));

  EXPECT_TRUE(std::filesystem::is_empty(processHome.path()));
  EXPECT_TRUE(std::filesystem::is_empty(processConfig.path()));
}

// The system's tools run as child processes unless the program is handed
// a runner of its own.
TEST(PlatformServices, TheToolsAreChildProcessesUnlessGiven) {
  // A runner that answers with its program's name, to show that a runner handed in replaces the
  // child processes.
  class Printing final : public ToolRunning {
   public:
    std::optional<std::string> run(const std::string& program, const std::vector<std::string>&, double) override {
      return "printed by " + program;
    }
  };
  ManualClock clock;
  PlatformServices live(inMemory(clock));
  // With no runner given, tools really runs the shell as a child process and returns what it
  // printed.
  EXPECT_EQ(live.tools()->run("/bin/sh", {"-c", "printf live"}, 5), "live");
  const auto own = std::make_shared<Printing>();
  PlatformServices given({.clock = &clock, .ephemeralDefaults = true, .tools = own});
  // A runner given is returned as the same shared object.
  EXPECT_EQ(given.tools(), own);
}

// A machine made in the states a preview shows, without its control faces.
TEST(PlatformServices, TheSimulatedMachineStartsAsItsOptionsSay) {
  ManualClock clock;
  PlatformServices fresh(inMemory(clock));
  fresh.bindMainThread();
  // Tries to make a session tap with the given options; an empty result means the tap was refused.
  const auto listen = [](PlatformServices& s, TapOptions options) {
    return s.eventSystem()->createTap(TapLocation::session, TapPlacement::headInsert, options, 0,
                                      [](EventType, Event&) { return TapResult::pass; });
  };
  EXPECT_TRUE(listen(fresh, TapOptions::listenOnly));
  EXPECT_TRUE(listen(fresh, TapOptions::active));
  EXPECT_EQ(fresh.loginItem()->status(), LoginItem::Status::notRegistered);

  // eventTapsRefused refuses listening and active taps alike.
  PlatformServices refused({.clock = &clock, .ephemeralDefaults = true, .eventTapsRefused = true});
  refused.bindMainThread();
  EXPECT_FALSE(listen(refused, TapOptions::listenOnly));
  EXPECT_FALSE(listen(refused, TapOptions::active));
  EXPECT_TRUE(refused.eventSystem()->preflightListenEventAccess()) << "the permission still reads as granted";

  // This root is set up from options alone: two keyboard sources, active taps refused, a login
  // item awaiting approval, unreadable HID parameters and one extra running application.
  PlatformServices noActive(
      {.clock = &clock,
       .ephemeralDefaults = true,
       .inputSources = {{{InputSourceRegistry::propertyID, "com.example.first"},
                         {InputSourceRegistry::propertyLocalizedName, "First"},
                         {InputSourceRegistry::propertySelectCapable, true},
                         {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}},
                        {{InputSourceRegistry::propertyID, "com.example.second"},
                         {InputSourceRegistry::propertySelectCapable, true},
                         {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}}},
       .activeEventTapsRefused = true,
       .loginItemStatus = LoginItem::Status::requiresApproval,
       .hidParametersUnreadable = true,
       .runningApplications = {{.bundleIdentifier = std::string("com.example.tool")}}});
  noActive.bindMainThread();
  EXPECT_TRUE(listen(noActive, TapOptions::listenOnly));
  EXPECT_FALSE(listen(noActive, TapOptions::active));
  EXPECT_EQ(noActive.loginItem()->status(), LoginItem::Status::requiresApproval);
  const auto connection = noActive.hid()->openParameterConnection();
  ASSERT_TRUE(connection);
  // 7 is a sentinel: a failed read must leave the out-parameter as it was.
  std::uint32_t mode = 7;
  EXPECT_NE(connection->getParameter(HIDSystem::parameterFunctionKeyMode, mode), hidReturn::success);
  EXPECT_EQ(mode, 7u);
  bool toolRuns = false;
  for (const RunningApplication& app : noActive.workspace()->runningApplications())
    toolRuns = toolRuns || app.bundleIdentifier == "com.example.tool";
  EXPECT_TRUE(toolRuns);
  const auto sources = noActive.inputSources()->list({}, false);
  ASSERT_TRUE(sources);
  ASSERT_EQ(sources->size(), 2u);
  // The first source listed becomes the current one.
  EXPECT_EQ(controlOf(*noActive.inputSources()).currentID(), "com.example.first");
}

// The standard domain is persistent and is the very object that defaultsSuite and
// DefaultsDomain::suite return for the same name and preferences folder, so writes through any of
// them meet; a set writes the name's .json file there.
TEST(PlatformServices, TheStandardDomainIsTheSuiteOfItsNameOnDisk) {
  testing_support::TempHome home;
  ManualClock clock;
  PlatformServices services({.clock = &clock, .defaultsName = "net.pommelfield.pommelbox.test"});
  const auto standard = services.standardDefaults();
  ASSERT_TRUE(standard);
  EXPECT_EQ(standard->name(), "net.pommelfield.pommelbox.test");
  EXPECT_EQ(standard->storage(), DefaultsDomain::Storage::persistent);
  EXPECT_EQ(standard, services.defaultsSuite("net.pommelfield.pommelbox.test"));
  EXPECT_EQ(standard, DefaultsDomain::suite("net.pommelfield.pommelbox.test", platform::paths::preferences()));
  ASSERT_TRUE(standard->set("key", "stored"));
  EXPECT_TRUE(std::filesystem::exists(paths::preferences() + "/net.pommelfield.pommelbox.test.json"));
}

// In memory, the standard domain takes the default name, and a suite asked for twice returns the
// value stored the first time, without creating even the preferences folder.
TEST(PlatformServices, InMemoryDefaultsNeverTouchAFileAndKeepTheirValues) {
  testing_support::TempHome home;
  ManualClock clock;
  PlatformServices services(inMemory(clock));
  EXPECT_EQ(services.standardDefaults()->name(), DefaultsDomain::defaultStandardName);
  EXPECT_EQ(services.standardDefaults()->storage(), DefaultsDomain::Storage::ephemeral);
  ASSERT_TRUE(services.defaultsSuite("net.pommelfield.pommelbox.inputmethod.Korean")->set("imeLanguage", "english"));
  // The same object again, with what was stored, while the root lives.
  EXPECT_EQ(services.defaultsSuite("net.pommelfield.pommelbox.inputmethod.Korean")->string("imeLanguage"), "english");
  EXPECT_FALSE(std::filesystem::exists(paths::preferences()));
}

// A root on disk first writes both the standard and the global domain; the file's bytes are then
// kept to show that the seeded root's writes never reach it.
TEST(PlatformServices, SeededInMemoryDefaultsShowTheFilesAndWriteNothingBack) {
  testing_support::TempHome home;
  ManualClock clock;
  const std::string name = "net.pommelfield.pommelbox.test";
  {
    PlatformServices onDisk({.clock = &clock, .defaultsName = name});
    ASSERT_TRUE(onDisk.standardDefaults()->set("dimLevel", 40));
    ASSERT_TRUE(onDisk.globalDefaults()->set("com.apple.keyboard.fnState", true));
  }
  const std::string file = paths::preferences() + "/" + name + ".json";
  const std::string before = contents(file);

  PlatformServices seeded({.clock = &clock,
                           .ephemeralDefaults = true,
                           .defaultsSeed = std::make_shared<DefaultsSeed>(paths::preferences()),
                           .defaultsName = name});
  const auto standard = seeded.standardDefaults();
  EXPECT_EQ(standard->storage(), DefaultsDomain::Storage::ephemeral);
  // The seeded root starts with the files' values, 40 and true; its change to 70 stays in memory,
  // and a foreign read of the file still gives 40.
  EXPECT_EQ(standard->integerOnly("dimLevel"), 40);
  EXPECT_EQ(seeded.globalDefaults()->boolOnly("com.apple.keyboard.fnState"), true);
  ASSERT_TRUE(standard->set("dimLevel", 70));
  EXPECT_EQ(standard->integerOnly("dimLevel"), 70);
  EXPECT_EQ(contents(file), before);
  EXPECT_EQ(DefaultsDomain::foreign(name, platform::paths::preferences())->integerOnly("dimLevel"), 40);
  // A domain without a file starts empty, and gets none.
  EXPECT_EQ(seeded.defaultsSuite("net.pommelfield.pommelbox.none")->object("dimLevel"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(paths::preferences() + "/net.pommelfield.pommelbox.none.json"));

  // Unseeded, the same files are not read.
  EXPECT_EQ(PlatformServices({.clock = &clock, .ephemeralDefaults = true, .defaultsName = name})
                .standardDefaults()
                ->object("dimLevel"),
            std::nullopt);
}

// Roots that share a seed read each file once: a damaged one is named once
// however many roots start from it, and each of them reads it as empty.
TEST(PlatformServices, RootsSharingASeedNameADamagedFileOnce) {
  testing_support::TempHome home;
  ManualClock clock;
  ASSERT_TRUE(std::filesystem::create_directories(paths::preferences()));
  // The file holds JSON cut off mid-value; the log is captured from before the seed is made, so
  // its single report is counted.
  std::ofstream(paths::preferences() + "/net.pommelfield.pommelbox.json") << "{\"a\": tru";
  const testing_support::CapturedLog log("Defaults");
  const auto seed = std::make_shared<DefaultsSeed>(paths::preferences());
  for (int i = 0; i < 3; ++i) {
    PlatformServices machine({.clock = &clock, .ephemeralDefaults = true, .defaultsSeed = seed});
    EXPECT_TRUE(machine.standardDefaults()->dictionaryRepresentation().empty());
  }
  EXPECT_EQ(log.count("does not decode"), 1u) << log.text();
}

// The global domain is the root's own: in memory it is apart from the standard domain and from
// another root's, and on disk it is a file that foreign readers of that name see.
TEST(PlatformServices, TheGlobalDomainIsOneDomainOfTheRoot) {
  testing_support::TempHome home;
  ManualClock clock;
  PlatformServices services(inMemory(clock));
  const auto global = services.globalDefaults();
  ASSERT_TRUE(global);
  EXPECT_EQ(global->name(), DefaultsDomain::globalDomainName);
  EXPECT_EQ(global->storage(), DefaultsDomain::Storage::ephemeral);
  ASSERT_TRUE(global->set("com.apple.swipescrolldirection", false));
  EXPECT_EQ(services.globalDefaults()->boolOnly("com.apple.swipescrolldirection"), false);
  EXPECT_EQ(services.standardDefaults()->object("com.apple.swipescrolldirection"), std::nullopt);
  EXPECT_EQ(PlatformServices(inMemory(clock)).globalDefaults()->object("com.apple.swipescrolldirection"), std::nullopt);

  PlatformServices onDisk({.clock = &clock});
  ASSERT_TRUE(onDisk.globalDefaults()->set("com.apple.keyboard.fnState", true));
  EXPECT_EQ(DefaultsDomain::foreign(DefaultsDomain::globalDomainName, platform::paths::preferences())
                ->boolOnly("com.apple.keyboard.fnState"),
            true)
      << "other programs read the same file";
}

// Another program's domain is read, never written: its file as it is on
// disk, or a copy in memory (seeded or empty) for a root that keeps its
// defaults there.
TEST(PlatformServices, AnotherProgramsDomainIsReadAsTheRootReadsItsOwn) {
  // A file for another program is written first through DefaultsDomain::suite, and its bytes are
  // kept to show that nothing below changes it.
  testing_support::TempHome home;
  ManualClock clock;
  const std::string name = "com.example.hotkeys";
  ASSERT_TRUE(DefaultsDomain::suite(name, platform::paths::preferences())->set("AppleSymbolicHotKeys", "on disk"));
  const std::string file = paths::preferences() + "/" + name + ".json";
  const std::string before = contents(file);

  PlatformServices onDisk({.clock = &clock});
  const auto read = onDisk.foreignDefaults(name);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->storage(), DefaultsDomain::Storage::foreign);
  EXPECT_EQ(read->string("AppleSymbolicHotKeys"), "on disk");
  // Read from disk, the foreign domain refuses set.
  EXPECT_FALSE(read->set("AppleSymbolicHotKeys", "changed"));

  PlatformServices seeded({.clock = &clock,
                           .ephemeralDefaults = true,
                           .defaultsSeed = std::make_shared<DefaultsSeed>(paths::preferences())});
  const auto copy = seeded.foreignDefaults(name);
  EXPECT_EQ(copy->storage(), DefaultsDomain::Storage::ephemeral);
  EXPECT_EQ(copy->string("AppleSymbolicHotKeys"), "on disk");
  ASSERT_TRUE(copy->set("AppleSymbolicHotKeys", "in memory"));
  // The seeded root's copy is writable and the same copy comes back on the next call; an unseeded
  // in-memory root starts it empty.
  EXPECT_EQ(seeded.foreignDefaults(name)->string("AppleSymbolicHotKeys"), "in memory") << "the same copy";
  EXPECT_EQ(PlatformServices(inMemory(clock)).foreignDefaults(name)->object("AppleSymbolicHotKeys"), std::nullopt);
  EXPECT_EQ(contents(file), before);
  // A name with a slash names no file, so no domain is made.
  EXPECT_EQ(onDisk.foreignDefaults("a/b"), nullptr);
}

TEST(PlatformServices, TheWorkspaceKnowsThisProgram) {
  testing_support::TempDir runtime;
  ManualClock clock;
  PlatformServices::Options options = inMemory(clock);
  options.bundleIdentifier = "net.pommelfield.pommelbox";
  options.applicationName = "Pommelbox";
  // The current application is built from these options; a root given none has no bundle
  // identifier.
  options.processIdentifier = 4242;
  options.notificationFolder = runtime.path();
  PlatformServices services(options);
  EXPECT_EQ(services.workspace()->currentApplication(),
            (RunningApplication{"net.pommelfield.pommelbox", "Pommelbox", 4242}));
  // The product's programs are found where the notifications travel.
  const ProcessLock lock = ProcessLock::acquire("net.pommelfield.pommelbox.inputmethod.Korean", runtime.path());
  ASSERT_TRUE(lock.isHeld());
  EXPECT_EQ(services.workspace()->runningApplications("net.pommelfield.pommelbox.inputmethod.Korean").size(), 1u);
  EXPECT_EQ(PlatformServices(inMemory(clock)).workspace()->currentApplication().bundleIdentifier, std::nullopt);
}

TEST(PlatformServices, TheApplicationHoldsItsLockWhereTheWorkspaceLooks) {
  testing_support::TempDir runtime;
  testing_support::TempDir notifications;
  ManualClock clock;
  PlatformServices::Options options = inMemory(clock);
  options.bundleIdentifier = "net.example.menubar";
  options.notificationFolder = notifications.path();
  PlatformServices services(options);
  services.bindMainThread();
  Application& app = *services.application();
  // finishLaunching takes the process lock for the bundle identifier.
  app.finishLaunching();
  ASSERT_TRUE(app.holdsLock());
  EXPECT_EQ(ProcessLock::holder("net.example.menubar", notifications.path()), getpid())
      << "without a runtime folder, where the notifications travel";
  // It comes to the front through the program's own windows and centre.
  int announced = 0;
  auto token = services.notificationCenter()->addObserver(Application::didBecomeActiveNotification, nullptr,
                                                          [&](const Notification&) { ++announced; });
  // Activating makes the window server active and posts didBecomeActiveNotification once on the
  // root's own centre.
  app.activate();
  EXPECT_TRUE(services.windowServer()->isActive());
  EXPECT_EQ(announced, 1);
  // statusBar returns the same object on every call.
  EXPECT_EQ(services.statusBar(), services.statusBar());

  // The options are reused with a runtime folder added, so the second root locks there, and its
  // workspace does not see the first root's lock in the notification folder.
  options.runtimeFolder = runtime.path();
  options.bundleIdentifier = "net.example.other";
  PlatformServices other(options);
  other.bindMainThread();
  other.application()->finishLaunching();
  EXPECT_EQ(ProcessLock::holder("net.example.other", runtime.path()), getpid());
  EXPECT_EQ(ProcessLock::holder("net.example.other", notifications.path()), std::nullopt);
  EXPECT_EQ(other.workspace()->runningApplications("net.example.menubar").size(), 0u)
      << "its workspace looks in its runtime folder";
}

TEST(PlatformServices, NamesThatCannotNameAFileAreRefused) {
  ManualClock clock;
  // A defaults name that could leave the preferences folder makes the constructor throw; for
  // suites, a slash or an empty name gives nullptr instead.
  EXPECT_THROW(PlatformServices({.clock = &clock, .ephemeralDefaults = true, .defaultsName = "../escape"}),
               std::invalid_argument);
  PlatformServices services(inMemory(clock));
  EXPECT_EQ(services.defaultsSuite("a/b"), nullptr);
  EXPECT_EQ(services.defaultsSuite(""), nullptr);
}

// Two programs' roots in one process: what one does never shows in the other.
TEST(PlatformServices, TwoRootsShareNothing) {
  // Different clocks let the uptime checks tell the roots apart; each root's queued job runs only
  // when its own loop runs.
  ManualClock clockA{100};
  ManualClock clockB{9000};
  PlatformServices a(inMemory(clockA));
  PlatformServices b(inMemory(clockB));
  a.bindMainThread();
  b.bindMainThread();

  int jobsA = 0;
  int jobsB = 0;
  a.mainQueue().async([&] { ++jobsA; });
  b.mainQueue().async([&] { ++jobsB; });
  a.mainRunLoop().runPending();
  EXPECT_EQ(jobsA, 1);
  EXPECT_EQ(jobsB, 0);

  controlOf(*a.eventSystem()).keyDown(40, 0);
  EXPECT_EQ(controlOf(*a.eventSystem()).delivered().size(), 1u);
  EXPECT_TRUE(controlOf(*b.eventSystem()).delivered().empty());

  controlOf(*a.pasteboard()).copyString("only in a");
  EXPECT_EQ(b.pasteboard()->changeCount(), 0);
  controlOf(*a.inputSources()).installKeyboard("ko", "Korean");
  controlOf(*a.inputSources()).userSelect("ko");
  EXPECT_EQ(controlOf(*b.inputSources()).currentID(), "com.apple.keylayout.ABC");
  a.accessibility()->isProcessTrustedWithOptions(false);
  // Both in-memory roots use the same default standard name, yet a's value is absent from b.
  ASSERT_TRUE(a.standardDefaults()->set("key", "a"));
  EXPECT_EQ(b.standardDefaults()->object("key"), std::nullopt);

  int notified = 0;
  auto token = b.notificationCenter()->addObserver("n", nullptr, [&](const Notification&) { ++notified; });
  a.notificationCenter()->post("n");
  EXPECT_EQ(notified, 0);
  // Each root builds its own instances, so the service pointers differ.
  EXPECT_NE(a.spellChecker(), b.spellChecker());
  EXPECT_NE(a.hid(), b.hid());
  EXPECT_NE(a.ioRegistry(), b.ioRegistry());
  EXPECT_NE(a.fullDiskAccess(), b.fullDiskAccess());
  EXPECT_EQ(a.eventSystem()->uptime(), 100);
  EXPECT_EQ(b.eventSystem()->uptime(), 9000);

  b.mainRunLoop().runPending();
  EXPECT_EQ(jobsA, 1);
  EXPECT_EQ(jobsB, 1);
}

// The stores' folder is the one given, else the home's as the root was
// made: HOME pointed elsewhere later moves none of the root's folders.
TEST(PlatformServices, TheApplicationSupportFolderIsTheOneGivenElseTheHomesAsTheRootWasMade) {
  // The roots are built under one home and a second TempHome is made after them; the folders still
  // show the first, and with XDG_CONFIG_HOME unset the entry goes to .config in it.
  ManualClock clock;
  testing_support::TempHome home;
  const testing_support::ScopedEnvironment noConfigHome("XDG_CONFIG_HOME", nullptr);
  PlatformServices given({.clock = &clock, .ephemeralDefaults = true, .applicationSupportFolder = "/scratch/support"});
  PlatformServices user(inMemory(clock));
  const testing_support::TempHome later;
  EXPECT_EQ(given.applicationSupportFolder(), "/scratch/support");
  EXPECT_EQ(user.homeFolder(), home.path());
  EXPECT_EQ(user.applicationSupportFolder(), home.path() + "/Library/Application Support");
  EXPECT_EQ(user.loginItem()->entryPath(), home.path() + "/.config/autostart/net.pommelfield.pommelbox.desktop");
}

// Two programs of the user's session share its input sources, as the app
// and its input method do; a new session starts with ABC.
TEST(PlatformServices, ProgramsOfOneSessionShareItsInputSources) {
  testing_support::TempDir runtime;
  const std::string folder = runtime.file("run");
  ManualClock clock;
  // Both roots get the same notification folder, so the session's input-source state is shared
  // through input-sources.json in it: the second root sees the first's selection and its two
  // sources.
  PlatformServices app({.clock = &clock, .ephemeralDefaults = true, .notificationFolder = folder});
  app.bindMainThread();
  EXPECT_EQ(app.runtimeFolder(), folder);
  EXPECT_EQ(controlOf(*app.inputSources()).currentID(), "com.apple.keylayout.ABC");
  controlOf(*app.inputSources()).installKeyboard("ko", "Korean");
  controlOf(*app.inputSources()).userSelect("ko");

  PlatformServices ime({.clock = &clock,
                        .ephemeralDefaults = true,
                        .defaultsName = "net.pommelfield.pommelbox.inputmethod.Korean",
                        .notificationFolder = folder});
  EXPECT_EQ(controlOf(*ime.inputSources()).currentID(), "ko");
  EXPECT_EQ(ime.inputSources()->list({}, false)->size(), 2u);
  // distributedNotifications returns one object per root.
  EXPECT_EQ(ime.distributedNotifications(), ime.distributedNotifications());
  EXPECT_EQ(ime.distributedNotifications()->folder(), folder);
  EXPECT_TRUE(std::filesystem::exists(folder + "/input-sources.json"));

  // A root that plays no program among others keeps its own machine.
  PlatformServices preview(inMemory(clock));
  EXPECT_EQ(controlOf(*preview.inputSources()).currentID(), "com.apple.keylayout.ABC");
  // With no folder given, the runtime folder is DistributedNotificationCenter's default one.
  EXPECT_EQ(preview.runtimeFolder(), DistributedNotificationCenter::defaultFolder());

  // Given a runtime folder of its own, its notifications travel there and
  // reach none of the session's programs.
  PlatformServices own({.clock = &clock, .ephemeralDefaults = true, .runtimeFolder = runtime.file("own")});
  own.bindMainThread();
  EXPECT_EQ(own.distributedNotifications()->folder(), runtime.file("own"));
  EXPECT_EQ(controlOf(*own.inputSources()).currentID(), "com.apple.keylayout.ABC");
  // The root with a runtime folder of its own keeps the default sources and writes no input-source
  // state there.
  EXPECT_FALSE(std::filesystem::exists(runtime.file("own") + "/input-sources.json"));
}

// The exact error text logged for an unusable TMPDIR, with the reason the case gives.
std::string refusal(const std::string& tmpdir, const std::string& why) {
  return "TMPDIR \"" + tmpdir + "\" is not a folder this user can write to (" + why + "); temporary files go to /tmp";
}

// The option, else TMPDIR when it names a folder this user can write into,
// else /tmp, as other programs take it. A TMPDIR of no use is said once
// for each root, however often it is asked.
TEST(PlatformServices, TheTemporaryFolderIsTheOptionElseAUsableTmpdirElseTmp) {
  // An option given wins even over a relative TMPDIR and logs nothing; unset and empty fall back
  // to /tmp silently; a trailing slash is dropped from a usable value; a missing path, a file and
  // a relative path fall back with a logged reason. Two roots asked three times each give two
  // records.
  const testing_support::TempDir dir;
  std::ofstream(dir.file("file")) << "x";
  ManualClock clock;
  const struct {
    const char* name;
    std::string option;
    std::optional<std::string> tmpdir;  // none: unset
    std::string folder;
    std::string why;  // empty: nothing to say
  } cases[] = {
      {"given", "/given/tmp", "relative", "/given/tmp", ""},
      {"unset", "", std::nullopt, "/tmp", ""},
      {"empty", "", "", "/tmp", ""},
      {"usable", "", dir.path() + "/", dir.path(), ""},
      {"missing", "", dir.file("missing"), "/tmp", "No such file or directory"},
      {"a file", "", dir.file("file"), "/tmp", "Not a directory"},
      {"relative", "", "tmp", "/tmp", "not an absolute path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing_support::ScopedEnvironment variable("TMPDIR", c.tmpdir ? c.tmpdir->c_str() : nullptr);
    const testing_support::CapturedLog log("Services");
    for (int root = 0; root < 2; ++root) {
      PlatformServices services({.clock = &clock, .ephemeralDefaults = true, .temporaryFolder = c.option});
      // Asking repeatedly gives the same folder, and the reason is logged no more often for it.
      for (int asked = 0; asked < 3; ++asked) EXPECT_EQ(services.temporaryFolder(), c.folder);
    }
    // Records are read after both roots are gone, so everything logged while building them and
    // asking is counted.
    const std::vector<LogRecord> records = log.records();
    if (c.why.empty()) {
      EXPECT_TRUE(records.empty()) << log.text();
      continue;
    }
    ASSERT_EQ(records.size(), 2u) << "once for each root:\n" << log.text();
    for (const LogRecord& record : records) {
      EXPECT_EQ(record.level, LogLevel::error);
      EXPECT_EQ(record.message, refusal(c.tmpdir.value_or(""), c.why));
    }
  }
}

// Permission bits do not bind root: there the folder is asked about as
// another user, on a thread of its own. Linux keeps credentials per
// thread, and the raw system call changes the calling thread's alone (the
// C library's setresuid changes every thread's).
TEST(PlatformServices, ATmpdirThisUserCannotWriteIntoIsNotTaken) {
  const testing_support::TempDir dir;
  const std::string closed = dir.file("closed");
  // The parent is opened to all so the other user can reach the closed folder; the chmod after
  // mkdir makes 0555 hold whatever the umask.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(closed.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  const testing_support::ScopedEnvironment variable("TMPDIR", closed.c_str());
  const testing_support::CapturedLog log("Services");
  ManualClock clock;
  PlatformServices services(inMemory(clock));
  std::optional<std::string> folder;
  if (testing_support::canPlayOtherUsers()) {
    const auto other = static_cast<long>(testing_support::unusedUserID(0));
    std::thread([&] {
      // The group is changed first, because once the user ID is dropped the thread may no longer
      // change it; on either failure folder stays empty and the ASSERT below fails.
      if (::syscall(SYS_setresgid, other, other, other) != 0 || ::syscall(SYS_setresuid, other, other, other) != 0)
        return;
      folder = services.temporaryFolder();
    }).join();
    ASSERT_TRUE(folder) << "cannot become another user on a thread";
  } else {
    folder = services.temporaryFolder();
  }
  EXPECT_EQ(folder, "/tmp");
  // Exactly one line is logged, naming the closed folder with the reason Permission denied.
  EXPECT_EQ(log.text(), refusal(closed, "Permission denied") + "\n");
}

}  // namespace
}  // namespace platform
