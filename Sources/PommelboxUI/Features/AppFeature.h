#pragma once
// What the app runs: one module per feature, each owning that feature's
// stores, controllers, view models, timers and subscriptions, which its
// create() builds from the app's services (FeatureServices.h). addFeatures
// (FeatureList.h) builds the modules in the launch's order, the windows
// last over all the others, for the app and for the render tool's previews
// alike; the app delegate keeps them in one list, and the app's three
// phases are loops over it, each in its own order:
//
//   start   at the end of the launch, everything built   StartStep
//   retry   every 2 s, what waits for a permission       RetryStep
//   quit    at terminate, flush() and stop()             QuitStep
//
// A module takes part in a phase by naming its step there in steps(); one
// that names none sits the phase out. Calls at the same step go in build
// order, and a module's flush() before its stop(). A phase orders its steps
// by the enumeration below: a module with no order of its own in a phase
// takes its anyOrder step, and one that needs a place of its own takes the
// step named for why it goes there, or adds one; the delegate's loops stay
// as they are.
//
//   class BackupFeature final : public AppFeature {
//    public:
//     std::string_view name() const override { return "backup"; }
//     Steps steps() const override { return {.start = StartStep::anyOrder, .stop = QuitStep::anyOrder}; }
//     PaneTable panes(const PaneParts&) const override {
//       return {{.pane = backupPane, .make = makePane(controller_), .observed = {controller_}}};
//     }
//     void start() override { controller_->start(); }
//     void stop() override { controller_->stop(); }
//    private:
//     std::shared_ptr<BackupController> controller_;
//   };
//
// A module that brings settings panes registers them in panes(): each a
// pane, named beside the module with what the sidebar shows of it (id,
// title key, symbol, group, rank: SettingsPane.h), a maker over the
// module's own objects, and what the window follows and runs for it
// (PaneRegistration.h); the settings window lists the panes of every
// module, each id once. What it shows in a pane or window another module
// owns it fills in addPaneParts(), which is asked first, in the slots that
// module offers (PaneParts.h); a part that no pane or window takes fails
// the assembly.
//
// Its share of the status menu (MenuPart.h) a module adds to the status
// menu's model as its create() makes it (FeatureServices.h): a switch of
// its own as a toggle row of the options section, which the part carries
// with its title, symbol and rank; a section of its own adds what it shows
// to MenuState.h and what it asks for to MenuAction.h.
// What a module follows of another module's objects it subscribes to,
// holding the tokens. A constructor builds and reads; whatever runs,
// watches, writes or asks the system waits for start().
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "PommelboxUI/Features/PaneParts.h"
#include "PommelboxUI/Features/PaneRegistration.h"

namespace pommelbox {

// The launch's last steps, once every module is built, in this order; each
// module says in its header what it does at its start.
enum class StartStep : std::uint8_t {
  // What needs no rules and runs before they are loaded: the audio
  // profiles, the connection history, the device profiles and the update
  // check.
  beforeRules,
  // The switching model: system events, the app in front and the input
  // sources followed; then it loads the rule file and starts the engine
  // when enabled. Everything after it finds the rules loaded.
  switching,
  // What starts once the rules are there and makes no tap of its own: the
  // tools, the file search and the notes.
  afterRules,
  // The keyboard's taps, once the rules' trigger keys are reserved: the
  // Windows keys' tap, then typo correction's, as they are built. They go
  // in at the head of the session's taps, so a tap made later sees a key
  // earlier: typo correction sees a key before the Windows keys do.
  taps,
  // After the taps, as its first refresh may wait for the input method's
  // answer: the input method.
  afterTaps,
  // What has no order of its own, once the rules are loaded, in build
  // order.
  anyOrder,
  // Last, once everything else runs: the app's windows (the login item
  // read, Input Monitoring asked when due, which window opens, What's New).
  appWindows,
};

// The permission retry every 2 s, in this order, so that a permission
// granted in System Settings takes effect without a restart.
enum class RetryStep : std::uint8_t {
  search,       // only while it waits for Full Disk Access
  inputMethod,  // its status, not deep
  switching,    // the switching model's start of an enabled engine a permission held back
  anyOrder,     // what has no order of its own, after the engine's taps, in build order
};

// Terminating, in this order, once the delegate's permission retry has
// stopped.
enum class QuitStep : std::uint8_t {
  updateTimer,       // no update check starts while the app ends
  anyOrder,          // what has no order of its own, in build order, once no update check can start
  drawer,            // its hot key gone and its panel hidden while the search it shows still stands
  searchFileEvents,  // once nothing shows the search any more
  pendingSaves,      // memos waiting for their save; every store with changes not yet saved tries once more
  clipboard,         // the watcher stops, then the history store is flushed
  proTeardowns,      // the tool features' teardowns, in the order they were registered
  // The keyboard's taps go last, so that keys behave as set until the end.
  windowsKeysTap,     // the taps in the order they were made: the Windows keys',
  typoCorrectionTap,  // then typo correction's
  engine,             // last of all: sources switch while everything else ends
};

class AppFeature {
 public:
  // Where a module takes part; none: not in that phase.
  struct Steps {
    std::optional<StartStep> start;
    std::optional<RetryStep> retry;
    std::optional<QuitStep> flush;
    std::optional<QuitStep> stop;
    bool operator==(const Steps&) const = default;
  };

  AppFeature() = default;
  virtual ~AppFeature() = default;
  AppFeature(const AppFeature&) = delete;
  AppFeature& operator=(const AppFeature&) = delete;

  // Short and stable: "windowsKeys".
  virtual std::string_view name() const = 0;
  virtual Steps steps() const { return {}; }

  // What it fills of the slots the panes and windows of other modules
  // offer; asked once every module is built, before panes().
  virtual void addPaneParts(PaneParts& /*parts*/) const {}
  // The settings panes it brings, with what they take of `parts`.
  virtual PaneTable panes(const PaneParts& /*parts*/) const { return {}; }

  virtual void start() {}
  // Does nothing unless something waits for a permission.
  virtual void retryIfPermitted() {}
  // Writes what waits for a save.
  virtual void flush() {}
  virtual void stop() {}
};

using AppFeatureList = std::vector<std::shared_ptr<AppFeature>>;

// What every module of `features` fills of the others' slots, then the
// panes they bring, with what they take of `parts`; a pane two of them
// register throws std::logic_error naming it (PaneTable).
PaneParts panePartsOf(const AppFeatureList& features);
PaneTable panesOf(const AppFeatureList& features, const PaneParts& parts);

// The phases over a list in build order.
void startFeatures(const AppFeatureList& features);
void retryFeatures(const AppFeatureList& features);
void quitFeatures(const AppFeatureList& features);

}  // namespace pommelbox
