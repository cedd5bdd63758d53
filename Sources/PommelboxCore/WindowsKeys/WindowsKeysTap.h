#pragma once
// The Windows keys tap: an active session tap that gives Windows-style
// shortcuts to the Mac. It rewrites key events in place (Control+C becomes
// Command+C, Home becomes Command+Left arrow), swallows the keys of the
// commands it performs itself (Option+F4 closes the front window,
// Control+Shift+Escape opens Force Quit) and turns a lone tap of a chosen
// modifier key into the Hanja key.
//
// The app's Windows-keys settings controller owns it: it assigns the
// collaborators, starts the tap with a context when the feature is on (and
// again on the permission retry), pushes a new context whenever the settings
// or the frontmost app change, and stops it when the feature goes off:
//
//   auto tap = std::make_shared<WindowsKeysTap>(system, accessibility, mainQueue);
//   tap->textProbe = textProbe;
//   tap->windowCloser = closer;
//   tap->onStopped = [weak] { ... show the tap-stopped notice ... };
//   if (!tap->start(context)) { ... show the missing-permission notice ... }
//   tap->update(newContext);
//
// A missing collaborator switches its feature off: without `windowCloser`
// Option+F4 passes, without `forceQuitOpener` Control+Shift+Escape does,
// without `textProbe` text navigation never applies, without
// `fileViewProbe` Return and Forward Delete in Finder are never rewritten,
// without `finderCut` Control+X and Control+V in Finder are the plain
// Command+X and Command+V, without `keySender` the Hanja key does nothing.
//
// Everything runs on the main thread: the callback on the main run loop,
// start, update and stop from the owner, and the scheduled jobs (Force
// Quit, the Hanja key) on the main queue. The callback waits for nothing
// but the focus probes, each bounded by its Accessibility time-out.

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/Taps/TapInstallation.h"
#include "PommelboxCore/WindowsKeys/HanjaKeyTracker.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysContext.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTranslator.h"

namespace platform {
class Accessibility;
class Event;
class EventSystem;
enum class EventType : std::uint32_t;
enum class TapResult : std::uint8_t;
}  // namespace platform

namespace pommelbox {

class FileViewFocusProbing;
class FinderCutHandling;
class ForceQuitOpening;
class GuestKeySending;
class TextEditingProbing;
class WindowClosing;

class WindowsKeysTapControlling {
 public:
  virtual ~WindowsKeysTapControlling() = default;

  virtual bool isRunning() const = 0;
  // Stores the context in every case; true when the tap runs afterwards.
  // False without Accessibility trust or when the system gives no tap.
  virtual bool start(const WindowsKeysContext& context) = 0;
  // Replaces the context; nothing else changes.
  virtual void update(const WindowsKeysContext& context) = 0;
  // Does not call onStopped.
  virtual void stop() = 0;

  // Called when the system disabled the tap and it could not be enabled
  // again; the tap has stopped by then.
  std::function<void()> onStopped;
  std::shared_ptr<FinderCutHandling> finderCut;
  std::shared_ptr<TextEditingProbing> textProbe;
  std::shared_ptr<FileViewFocusProbing> fileViewProbe;
  std::shared_ptr<WindowClosing> windowCloser;
  // Sends the Hanja key combination.
  std::shared_ptr<GuestKeySending> keySender;
  std::shared_ptr<ForceQuitOpening> forceQuitOpener;
};

class WindowsKeysTap final : public WindowsKeysTapControlling, public std::enable_shared_from_this<WindowsKeysTap> {
 public:
  // Key down, key up, flags changed, and left, right and other mouse down.
  static constexpr std::uint64_t eventMask = 0x02001C0A;
  // Sent for the Hanja key: Option+Return.
  static inline const ShortcutKey hanjaCombo{36, {ModifierKey::leftOption}};
  // Seconds after which Force Quit opens while Control and Shift stay down.
  static constexpr double forceQuitDelay = 1.0;

  // A stopped tap with an empty context and no collaborators. Own it by a
  // shared_ptr: the Force Quit job refers to it weakly.
  WindowsKeysTap(std::shared_ptr<platform::EventSystem> system, std::shared_ptr<platform::Accessibility> accessibility,
                 platform::WeakDispatchQueue mainQueue);
  // Stops the tap first.
  ~WindowsKeysTap() override;
  WindowsKeysTap(const WindowsKeysTap&) = delete;
  WindowsKeysTap& operator=(const WindowsKeysTap&) = delete;

  bool isRunning() const override { return tap_.isInstalled(); }
  bool start(const WindowsKeysContext& context) override;
  void update(const WindowsKeysContext& context) override;
  void stop() override;

  const WindowsKeysContext& context() const { return context_; }
  const WindowsKeysTranslator& translator() const { return translator_; }
  const HanjaKeyTracker& hanja() const { return hanja_; }
  bool isForceQuitPending() const { return pendingForceQuit_; }

  // What the tap's callback does with one event: rewrites it in place and
  // answers whether it is swallowed. Main thread.
  platform::TapResult receive(platform::EventType type, platform::Event& event);

 private:
  platform::TapResult receiveKey(bool down, platform::Event& event);
  void handleFlagsChanged(const platform::Event& event);
  void handleDisabled(bool reenabled);
  void scheduleForceQuit(double delay);
  void store(const WindowsKeysContext& context);

  std::shared_ptr<platform::Accessibility> accessibility_;
  platform::WeakDispatchQueue mainQueue_;
  TapInstallation tap_;
  WindowsKeysContext context_;
  WindowsKeysTranslator translator_;
  HanjaKeyTracker hanja_;
  bool pendingForceQuit_ = false;
};

class NoWindowsKeysTap final : public WindowsKeysTapControlling {
 public:
  bool isRunning() const override { return false; }
  bool start(const WindowsKeysContext&) override { return false; }
  void update(const WindowsKeysContext&) override {}
  void stop() override {}
};

}  // namespace pommelbox
