#pragma once
// The shell's preferences beside the switching and diagnostics models of
// DiagnosticsModelFixture.h, over a login item that records what it is
// asked (RecordingLoginItem.h), and an input method that does the same
// (RecordingInputMethod below): what the onboarding, the General and About
// panes and the switching pane are made over, for the tests of those views
// and models apart from the modules that own them in the app
// (AppModelsFixture.h). Every call lands in the one call log.

#include <memory>
#include <optional>
#include <string>

#include "PommelboxUI/Diagnostics/DiagnosticsModelFixture.h"
#include "PommelboxUI/InputMethod/InputMethodControlling.h"
#include "PommelboxUI/Settings/RecordingLoginItem.h"
#include "PommelboxUI/Settings/ShellPreferences.h"

namespace pommelbox::models_test {

class RecordingInputMethod final : public InputMethodControlling {
 public:
  explicit RecordingInputMethod(Calls& calls) : calls_(calls) {}
  PommelIMEInstaller::Status status() const override { return installerStatus; }
  bool updateAvailable() const override { return update; }
  SetupPhase setupPhase() const override { return phase; }
  const std::optional<PommelIMEBridge::State>& state() const override { return current; }
  const std::optional<std::string>& notice() const override { return noticeText; }
  bool isCurrent() const override { return inUse; }
  std::optional<IMEMenuState> menuState() const override { return menu; }
  void refresh(bool deep) override { calls_.push_back(deep ? "ime.refresh deep" : "ime.refresh"); }
  void selectPrimary(const std::string& sourceID) override { calls_.push_back("ime.primary " + sourceID); }
  void setAutoConvert(bool on) override { calls_.push_back(on ? "ime.autoConvert on" : "ime.autoConvert off"); }
  void setUp() override { calls_.push_back("ime.setUp"); }
  void install() override { calls_.push_back("ime.install"); }
  void selectIME() override { calls_.push_back("ime.select"); }
  void openKeyboardSettings() override { calls_.push_back("ime.keyboardSettings"); }

  PommelIMEInstaller::Status installerStatus = PommelIMEInstaller::Status::ready;
  bool update = false;
  SetupPhase phase = SetupPhase::idle;
  std::optional<PommelIMEBridge::State> current;
  std::optional<std::string> noticeText;
  bool inUse = false;
  std::optional<IMEMenuState> menu;

 private:
  Calls& calls_;
};

class ShellModelsTest : public DiagnosticsModelTest {
 protected:
  // The switching model started, the diagnostics model over it, and the
  // shell's preferences with the login item read; the call log is cleared.
  // Again: all of them anew.
  void started() {
    switching = SwitchingModel::create(switchingDependencies());
    diagnostics = DiagnosticsModel::create(diagnosticsDependencies());
    shell = ShellPreferences::create({.loginItem = loginItem, .permissions = settings, .preferences = preferences});
    switching->start();
    shell->readLaunchStatus();
    calls.clear();
  }

  std::shared_ptr<RecordingLoginItem> loginItem = std::make_shared<RecordingLoginItem>(calls);
  std::shared_ptr<ShellPreferences> shell;
  std::shared_ptr<RecordingInputMethod> inputMethod = std::make_shared<RecordingInputMethod>(calls);
};

}  // namespace pommelbox::models_test
