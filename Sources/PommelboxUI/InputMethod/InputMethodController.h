#pragma once
// The app's side of its own Korean input method, a separate program that
// the app carries, installs and drives. App and input method share no
// memory: the controller reaches it only through the installer (files,
// versions and the program's command line) and the bridge (distributed
// notifications and the input method's defaults domain).
//
// It answers: is the input method carried, installed, enabled, ready
// (`status`), and is the carried copy another version (`updateAvailable`)?
// It sets it up (install or update, register and enable, wait until the
// system lists it, select it), lists the system layouts beside it
// (`sources`) and the one matching its mode (`primarySourceID`), follows
// its state (auto-convert, language, Korean layout) and changes it, and
// tells the engine whether a switching trigger should select it instead of
// switching between two system sources.
//
//   auto ime = InputMethodController::create({...});
//   ime->start();                 // listens for state broadcasts, refreshes deeply
//   ime->setUp();                 // from the menu, the settings or the onboarding
//
// Waiting for readiness. After registering, the system may take a while to
// list the input method: set-up checks up to 26 times, 0.4 s apart on the
// injected scheduler, registering again before the 6th, 11th, 16th and
// 21st check; after the last check fails it leaves the rest to the user.
//
// Refreshing. A deep refresh (at start, when the settings section is shown,
// during set-up) also asks the input method's program whether it is
// enabled, which blocks up to 5 s; the periodic check is shallow. An
// "enabled" answer counts while the system's list does not yet show the
// input method, and is forgotten once the list does, so that a later
// absence (the user disabled it) is seen.
//
// Main thread only; pending readiness steps and the state handler hold the
// controller weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Setting.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxUI/InputMethod/InputMethodControlling.h"
#include "PommelboxUI/InputMethod/InputMethodSettings.h"
#include "PommelboxUI/StatusMenu/MenuState.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class InputSourceCatalog;

class InputMethodController final : public InputMethodControlling,
                                    public std::enable_shared_from_this<InputMethodController> {
 public:
  using Status = PommelIMEInstaller::Status;
  using State = PommelIMEBridge::State;
  using StateHandler = std::function<void(const std::optional<platform::PlistValue::Dictionary>& userInfo)>;

  static constexpr const char* selectOnToggleKey = InputMethodSettings::selectOnToggleKey;
  static constexpr const char* keyboardSettingsURL = "x-apple.systempreferences:com.apple.Keyboard-Settings.extension";
  // Readiness: checks 0 to `lastAttempt`, this far apart.
  static constexpr double readinessInterval = 0.4;
  static constexpr int lastAttempt = 25;
  // Registering is repeated before every this many checks.
  static constexpr int activationEvery = 5;

  struct Dependencies {
    std::shared_ptr<const PommelIMEInstaller> installer;
    // The system's enabled keyboard sources, in its order.
    std::function<std::vector<InputSourceInfo>()> enabledSources;
    // Starts listening to the input method's state broadcasts; the handler
    // runs on the main thread with each one's user info, until the
    // subscription goes.
    std::function<platform::Subscription(StateHandler)> observeState;
    // Posts a notification to the input method.
    std::function<void(std::string_view name, std::optional<platform::PlistValue::Dictionary> userInfo)> send;
    // The input method's own domain; null: commands are not persisted and
    // the state is not seeded.
    std::shared_ptr<platform::DefaultsDomain> store;
    std::function<std::optional<std::string>()> currentSourceID;
    // Selects an input source; true when it was selected. Empty: the
    // system's select, falling back to the input method's own "--select".
    std::function<bool(const std::string& sourceID)> selectSource;
    // Registers and enables the input method; empty: the program's
    // "--enable".
    std::function<void()> activate;
    // Whether the input method is enabled; empty: the program's
    // "--is-enabled".
    std::function<bool()> confirmEnabled;
    // The app's own defaults.
    std::shared_ptr<platform::DefaultsDomain> settings;
    // Runs the action the given seconds from now, on the main thread.
    std::function<void(double seconds, std::function<void()> action)> schedule;
    // Opens a URL (the Keyboard settings).
    std::function<void(const std::string& url)> openURL;
  };

  // The system's select over `catalog`, else the input method's "--select";
  // true when either selected.
  static std::function<bool(const std::string&)> selectingThrough(std::shared_ptr<const InputSourceCatalog> catalog,
                                                                  std::shared_ptr<const PommelIMEInstaller> installer);

  // Stores the collaborators, reads "imeSelectOnToggle" and computes the
  // first status from no enabled sources (never `ready`). Sends nothing.
  static std::shared_ptr<InputMethodController> create(Dependencies dependencies);
  // Keeps nothing: nothing carried or installed, no sources, nothing sent,
  // selected or opened, settings in an in-memory domain of its own.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<InputMethodController> ephemeral();

  ~InputMethodController() override;

  Status status() const override { return status_.get(); }
  bool updateAvailable() const override { return updateAvailable_.get(); }
  SetupPhase setupPhase() const override { return setupPhase_.get(); }
  // The last known state; none while the input method is not ready.
  const std::optional<State>& state() const override { return state_.get(); }
  // The enabled keyboard sources without the input method's own.
  const std::vector<InputSourceInfo>& sources() const { return sources_.get(); }
  const std::optional<std::string>& notice() const override { return notice_.get(); }
  bool selectOnToggle() const { return settings_.selectOnToggle(); }

  // The system source matching the input method's mode.
  std::optional<std::string> primarySourceID() const;
  bool isOffered() const { return status() != Status::notBundled; }
  // The current input source is the input method.
  bool isCurrent() const override;
  // The status menu's input-method section; none for no section.
  std::optional<IMEMenuState> menuState() const override;

  // Listens for state broadcasts, then refreshes deeply; once only.
  void start();
  void refresh(bool deep) override;
  void setUp() override;
  // Reinstalls or updates; the set-up phase is left alone.
  void install() override;
  void selectIME() override;
  void selectPrimary(const std::string& sourceID) override;
  void setAutoConvert(bool on) override;
  void setSelectOnToggle(bool on);
  void openKeyboardSettings() override;

  // For the engine: true when the trigger was handled here.
  bool toggleLanguage();
  // True only when the input method was selected; false lets the engine
  // switch as usual.
  bool selectIMEIfPreferred();

 public:
  InputMethodController(platform::Passkey<InputMethodController>, Dependencies dependencies);

 private:
  void waitUntilReady(std::optional<std::string> previous, int attempt);
  void finishSetUp(const std::optional<std::string>& previous);
  void publishState(std::optional<State> state);
  void sendCommand(const PommelIMEBridge::Command& command, bool persist);

  Dependencies deps_;
  platform::Published<Status> status_;
  platform::Published<bool> updateAvailable_{this, false};
  platform::Published<SetupPhase> setupPhase_{this, SetupPhase::idle};
  platform::Published<std::optional<State>> state_{this, std::nullopt};
  platform::Published<std::vector<InputSourceInfo>> sources_{this, {}};
  platform::Published<std::optional<std::string>> notice_{this, std::nullopt};
  InputMethodSettings settings_;
  bool confirmedEnabled_ = false;
  std::optional<platform::Subscription> observer_;
};

}  // namespace pommelbox
