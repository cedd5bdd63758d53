// The Korean input method. The system's input-method framework runs it for
// the applications the user types in; the app runs it with one flag for a
// command (see PommelIMECommandLine.h), and then it answers with its exit
// status and ends.
//
// One copy serves a user: a second one that finds the first running says so
// and exits with status 1. SIGTERM, SIGINT and SIGHUP end it cleanly, its
// sockets removed, with status 0; one that was ignored when it started (as
// nohup starts a program) stays ignored. In both modes a runtime folder the
// user cannot trust (PrivateFolder.h) ends it at once with status 1, and one
// line on standard error that says which folder, why and what to do.

#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/ProcessLock.h"
#include "Platform/AppKit/SpellChecker.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/PrivateFolder.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SignalRelay.h"
#include "Platform/InputMethod/InputMethodServer.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/IMEBridge/PommelIMECommandLine.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"
#include "PommelboxCore/Typo/SourceReturnWatcher.h"
#include "PommelboxCore/Typo/SystemSpellChecker.h"
#include "PommelboxIME/EnglishModelBuild.h"
#include "PommelboxIME/PommelboxInputController.h"
#include "PommelboxIME/PommelboxInputMethod.h"

using namespace pommelbox;

int main(int argc, char** argv) {
  // Before anything starts a thread, so every thread inherits it.
  platform::SignalRelay::holdAtStart({SIGTERM, SIGINT, SIGHUP});
  const std::vector<std::string> arguments(argv, argv + argc);
  // The program's lock, its server's socket and the session are there. In a
  // folder another user controls, that user could take the server's place
  // and read what the user types; no folder elsewhere would do instead, as
  // the applications and the app look for the input method in this one.
  const std::string runtime = platform::DistributedNotificationCenter::defaultFolder();
  if (const auto ready = platform::preparePrivateFolder(runtime); !ready) {
    std::fprintf(stderr, "%s\n", platform::runtimeFolderRefusal("PommelboxIME", runtime, ready.error()).c_str());
    return 1;
  }
  const auto info = platform::bundle::mainInfoDictionary();
  const std::string bundleIdentifier = platform::bundle::text(info, "CFBundleIdentifier").value_or("");
  // The program's standard defaults are the domain it shares with the app.
  const auto servicesOptions = [&](std::shared_ptr<platform::SpellChecker> spellChecker) {
    return platform::PlatformServices::Options{.defaultsName = std::string(PommelIMEBridge::bundleID),
                                               .spellChecker = std::move(spellChecker),
                                               .bundleIdentifier = bundleIdentifier,
                                               .applicationName = "PommelboxIME",
                                               .liveWorkspace = true};
  };

  if (PommelIMECommandLine::isCommand(arguments)) {
    platform::PlatformServices services(servicesOptions(nullptr));
    services.bindMainThread();
    const auto catalog = std::make_shared<InputSourceCatalog>(services.inputSources());
    // A command ends as any short-lived program does when it is stopped.
    const platform::Subscription taking = platform::SignalRelay::unblock({SIGTERM, SIGINT, SIGHUP});
    return PommelIMECommandLine::run(arguments, {catalog, &services.mainRunLoop()}).value_or(1);
  }

  const platform::Logger log{"net.pommelfield.pommelbox.ime", "spike"};
  // Held for life: the installer finds a running copy by it and asks it to
  // quit. Taken before anything is built, as a second copy builds nothing.
  const auto lock = platform::ProcessLock::acquire(std::string(PommelIMEBridge::bundleID), runtime);
  if (lock.status() == platform::ProcessLock::Status::heldElsewhere) {
    // Two copies would both answer the app's commands.
    log.error("another copy of the input method is running (process {}); this copy quits",
              {platform::pub(lock.otherHolder())});
    return 1;
  }
  if (!lock.isHeld()) log.error("running without the program's lock: {}", {platform::pub(lock.failureReason())});

  // The English word model takes longer than all the rest of the start (a
  // large word list and a dictionary, read on two threads): started first,
  // it is done, or nearly, when a client's first word ends.
  const auto spellChecker = std::make_shared<platform::SpellChecker>(platform::SpellChecker::systemDictionaryFolder);
  auto englishModelBuild = std::make_unique<EnglishModelBuild>(
      [path = platform::paths::wordList()](std::shared_ptr<EnglishWordChecking> checker) {
        return EnglishModel::fromWordList(path, std::move(checker));
      },
      SystemSpellChecker::create(spellChecker));

  platform::PlatformServices services(servicesOptions(spellChecker));
  services.bindMainThread();
  const auto catalog = std::make_shared<InputSourceCatalog>(services.inputSources());

  const std::shared_ptr<platform::DistributedNotificationCenter> notifications = services.distributedNotifications();
  PommelboxInputMethod::Messenger messenger{
      [notifications](const std::string& name, const platform::PlistValue::Dictionary& userInfo) {
        notifications->post(name, std::nullopt, userInfo);
      },
      [notifications](const std::string& name, PommelboxInputMethod::Messenger::Handler handler) {
        return notifications->addObserver(
            name, std::nullopt,
            [handler = std::move(handler)](const platform::DistributedNotification& n) { handler(n.userInfo); });
      }};
  const auto inputMethod = std::make_shared<PommelboxInputMethod>(PommelboxInputMethod::Dependencies{
      .defaults = services.standardDefaults(),
      .sources = catalog,
      .accessibility = services.accessibility(),
      .events = services.eventSystem(),
      .mainQueue = &services.mainQueue(),
      .englishModelBuild = std::move(englishModelBuild),
      .spellChecker = spellChecker,
      .messenger = std::move(messenger),
      .replayer = LiveTypoReplacer::create({.events = services.eventSystem(),
                                            .accessibility = services.accessibility(),
                                            .sources = catalog,
                                            .workspace = services.workspace(),
                                            .defaults = services.standardDefaults(),
                                            .mainQueue = &services.mainQueue(),
                                            .clock = services.uptimeClock()}),
      .returnWatcher = SourceReturnWatcher::create(
          {.events = services.eventSystem(), .sources = catalog, .mainQueue = &services.mainQueue()})});

  // A missing or unusable connection name: no server, and the program
  // still answers the app.
  const platform::InputMethodServer server(
      {.connectionName = platform::bundle::text(info, "InputMethodConnectionName").value_or(""),
       .bundleIdentifier = bundleIdentifier,
       .folder = services.runtimeFolder(),
       .loop = services.mainRunLoop()},
      [inputMethod] { return std::make_shared<PommelboxInputController>(inputMethod); });
  if (server.status() != platform::InputMethodServer::Status::listening) {
    log.error("no input-method server: {}", {platform::pub(server.failureReason())});
  }

  inputMethod->startListening();
  // An app that started first learns the state without asking.
  inputMethod->broadcastState();

  platform::RunLoop& loop = services.mainRunLoop();
  bool quitting = false;
  auto quit = loop.addSource(
      [&] {
        quitting = true;
        loop.stop();
      },
      platform::RunLoop::commonModes);
  std::vector<platform::Subscription> signals;
  for (const int ends : {SIGTERM, SIGINT, SIGHUP}) {
    signals.push_back(platform::SignalRelay::observe(ends, [quit] { quit->signal(); }));
  }
  {
    const platform::Subscription taking = platform::SignalRelay::unblock({SIGTERM, SIGINT, SIGHUP});
    while (!quitting) loop.run([&] { return quitting; });
  }
  quit->invalidate();
  log.notice("quitting");
  return 0;
}
