/*
 * Builds one simulated session in which the real Windows keys tap runs against live collaborators:
 * focus probes read the accessibility tree, the window closer and guest key sender act on the
 * workspace and event system, and the cut coordinator reads the session pasteboard, while force
 * quit is only counted. SetUp launches the apps, wires the tap, installs an observer that plays
 * Finder's copy, then brings the editor forward before starting the tap. Tests switch apps through
 * bringToFront, which keeps the workspace, the tap's context and the cut coordinator in step.
 */
#pragma once
// The Windows keys wired as the app wires them, in a simulated session with
// four applications: an editor with a focused text field and two windows,
// Finder with its file list focused, an excluded terminal and a virtual
// machine. Finder copies its selected files when it receives Command+C.
// Bringing an app to the front does what the Windows-keys settings
// controller does: a new context for the tap, and the news for the cut.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyPlaying.h"
#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Subscription.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Focus/FocusedElementReader.h"
#include "PommelboxCore/Focus/RemoteApps.h"
#include "PommelboxCore/Taps/LiveGuestKeySender.h"
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"
#include "PommelboxCore/WindowsKeys/FocusProbes.h"
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"
#include "PommelboxCore/WindowsKeys/LivePasteboard.h"
#include "PommelboxCore/WindowsKeys/WindowCloser.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysMap.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"

namespace pommelbox::testing {

// Counts force-quit requests instead of opening anything.
struct RecordingOpener : ForceQuitOpening {
  void openForceQuit() override { ++opened; }
  int opened = 0;
};

class WindowsKeysWorld : public ::testing::Test, public KeyPlaying {
 protected:
  // A launched app's workspace record paired with its simulated accessibility tree.
  struct App {
    platform::RunningApplication running;
    std::shared_ptr<platform::SimulatedApplication> ui;
  };

  void SetUp() override {
    services.bindMainThread();
    editor = launch("com.apple.TextEdit");
    editorField = platform::SimulatedTextField::make();
    editor.ui->setFocusedElement(editorField);
    editor.ui->addWindow("Notes");
    editor.ui->addWindow("Letter");
    finder = launch("com.apple.finder");
    finderList = platform::SimulatedElement::make("AXOutline");
    finder.ui->setFocusedElement(finderList);
    finder.ui->addWindow("Documents");
    terminal = launch("com.apple.terminal");  // the excluded list spells it otherwise
    terminal.ui->setFocusedElement(platform::SimulatedTextField::make(platform::ax::textAreaRole));
    vm = launch("com.vmware.fusion");
    vm.ui->addWindow("Windows 11");

    tap->textProbe = textProbe;
    tap->fileViewProbe = std::make_shared<LiveFileViewProbe>(reader);
    tap->windowCloser = std::make_shared<LiveWindowCloser>(workspace, accessibility, mainQueue);
    tap->forceQuitOpener = opener;
    // The sender's third argument is a callback taking a double; here it does nothing.
    tap->keySender = std::make_shared<LiveGuestKeySender>(system, accessibility, [](double) {});
    tap->finderCut = finderCut;
    tap->onStopped = [this] { ++stopped; };

    // Finder copies the selected files when it receives Command+C.
    finderCopies = controlOf(*system).observeDelivered([this](const platform::Event& e) {
      // Acts only while Finder is the workspace's frontmost app, compared by process identifier.
      const auto front = workspace->frontmostApplication();
      if (!front || front->processIdentifier != finder.running.processIdentifier) return;
      // Key code 8 with the event's modifier families reduced to the Command family alone counts
      // as Finder's copy: the pasteboard is cleared and given one file URL, the change the cut
      // coordinator waits for.
      if (e.type() == platform::EventType::keyDown && e.integerField(platform::EventField::keyboardKeycode) == 8 &&
          (e.flags() & WindowsKeysMap::families) == WindowsKeysMap::commandFamily) {
        pasteboard->clearContents();
        pasteboard->writeFileURLs({"/Users/me/Documents/report.pdf"});
      }
    });

    // The terminal was launched as com.apple.terminal, so it is excluded only if the match ignores
    // case.
    context.excludedBundleIDs = {"com.apple.Terminal", "org.alacritty"};
    context.finderCutEnabled = true;
    context.hanjaKey = ModifierKey::rightCommand;
    bringToFront(editor);
    // Starting after bringToFront means the first context the tap holds already names the editor.
    ASSERT_TRUE(tap->start(context));
  }

  // Registers the app with the workspace, then gives its process identifier an accessibility tree;
  // ui stays null until that second step.
  App launch(const std::string& bundleID, platform::ActivationPolicy policy = platform::ActivationPolicy::regular) {
    platform::RunningApplication app;
    app.bundleIdentifier = bundleID;
    app.activationPolicy = policy;
    App made{controlOf(*workspace).launch(app), nullptr};
    made.ui = controlOf(*accessibility).addApplication(made.running.processIdentifier);
    return made;
  }

  // Changes the workspace's front app, rebuilds the context from its bundle ID, with a missing ID
  // taken as an empty string for RemoteApps::kind, and hands it to the tap and then the cut
  // coordinator.
  void bringToFront(const App& app) {
    controlOf(*workspace).setFrontmostApplication(app.running);
    context.frontmostBundleID = app.running.bundleIdentifier;
    context.remoteKind = RemoteApps::kind(app.running.bundleIdentifier.value_or(""));
    tap->update(context);
    finderCut->frontmostChanged(context.frontmostBundleID);
  }

  // Runs the main run loop until `seconds` past the manual clock's now, one millisecond by
  // default.
  void run(double seconds = 0.001) { services.mainRunLoop().runUntil(clock.now() + seconds); }
  platform::EventSystem& keyboardSystem() override { return *system; }
  void settle() override { run(); }
  // The process identifiers the workspace has been asked to terminate.
  std::vector<std::int32_t> terminations() const { return controlOf(*workspace).terminationRequests(); }

  platform::ManualClock clock{500};
  // Services on the manual clock with ephemeral defaults; every platform object below comes from
  // them.
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  platform::DispatchQueue& mainQueue = services.mainQueue();
  std::shared_ptr<platform::EventSystem> system = services.eventSystem();
  std::shared_ptr<platform::Accessibility> accessibility = services.accessibility();
  std::shared_ptr<platform::Workspace> workspace = services.workspace();
  std::shared_ptr<platform::Pasteboard> pasteboard = services.pasteboard();

  std::shared_ptr<FocusedElementReader> reader = std::make_shared<FocusedElementReader>(workspace, accessibility);
  std::shared_ptr<LiveTextEditingProbe> textProbe = std::make_shared<LiveTextEditingProbe>(reader);
  // Wired as the tap's own: the session pasteboard behind LivePasteboard, the same text probe the
  // tap uses, the uptime clock and the main queue.
  std::shared_ptr<FinderCutCoordinator> finderCut =
      std::make_shared<FinderCutCoordinator>(std::make_shared<LivePasteboard>(pasteboard), textProbe,
                                             services.uptimeClock(), FinderCutCoordinator::onQueue(mainQueue));
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  std::shared_ptr<WindowsKeysTap> tap = std::make_shared<WindowsKeysTap>(system, accessibility, mainQueue);
  WindowsKeysContext context;
  int stopped = 0;

  App editor, finder, terminal, vm;
  std::shared_ptr<platform::SimulatedTextField> editorField;
  std::shared_ptr<platform::SimulatedElement> finderList;
  platform::Subscription finderCopies;
};

}  // namespace pommelbox::testing
