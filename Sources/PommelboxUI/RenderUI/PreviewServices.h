#pragma once
// The render tool's stand-ins for what the app's models reach the engine
// and the machine through. Each holds what the preview builder put in and hands
// it back; nothing taps a key, switches a source, registers a login item,
// opens a settings page or writes a defaults domain. Only the render tool
// and its tests include this header.
//
// Main thread only, as the models that own them.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PommelboxCore/Diagnostics/RunningAppsProviding.h"
#include "PommelboxCore/Engine/EngineControlling.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxUI/Settings/LoginItemControlling.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/Switching/InputSourceDirectory.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox {

// Reports the state and shortcut status it was made with for ever; every
// command does nothing, and a capture never delivers a key.
class PreviewEngine final : public EngineControlling {
 public:
  PreviewEngine(EngineState state, ShortcutStatus shortcutStatus) : state_(state), shortcutStatus_(shortcutStatus) {}

  EngineState state() const override { return state_; }
  ShortcutStatus shortcutStatus() const override { return shortcutStatus_; }
  const EventCallback& onEvent() const override { return onEvent_; }
  void setOnEvent(EventCallback callback) override { onEvent_ = std::move(callback); }
  bool isCapturing() const override { return false; }
  std::shared_ptr<DiagnosticsRecorder> diagnostics() const override { return diagnostics_; }
  void setDiagnostics(std::shared_ptr<DiagnosticsRecorder> recorder) override { diagnostics_ = std::move(recorder); }
  std::optional<RemoteApps::Kind> frontmostRemoteKind() const override { return remoteKind_; }
  void setFrontmostRemoteKind(std::optional<RemoteApps::Kind> kind) override { remoteKind_ = kind; }
  ShortcutKey guestKey() const override { return guestKey_; }
  void setGuestKey(ShortcutKey key) override { guestKey_ = key; }
  const std::optional<std::string>& guestPrimaryRuleId() const override { return guestPrimaryRuleId_; }
  void setGuestPrimaryRuleId(std::optional<std::string> id) override { guestPrimaryRuleId_ = std::move(id); }
  void start() override {}
  void stop() override {}
  void apply(const Config&) override {}
  void refreshSources() override {}
  void retryShortcutIfNeeded() override {}
  void handle(SystemEvent) override {}
  void beginTriggerCapture(CaptureHandler) override {}
  void cancelTriggerCapture() override {}

 private:
  EngineState state_;
  ShortcutStatus shortcutStatus_;
  EventCallback onEvent_;
  std::shared_ptr<DiagnosticsRecorder> diagnostics_;
  std::optional<RemoteApps::Kind> remoteKind_;
  ShortcutKey guestKey_ = SwitchingModel::guestKey;
  std::optional<std::string> guestPrimaryRuleId_;
};

// The sources it holds now, and the current source it was made with.
class PreviewDirectory final : public InputSourceDirectory {
 public:
  PreviewDirectory(std::vector<InputSourceInfo> list, std::optional<std::string> current)
      : sources(std::move(list)), current_(std::move(current)) {}
  std::vector<InputSourceInfo> enabledSources() const override { return sources; }
  std::optional<std::string> currentID() const override { return current_; }

  std::vector<InputSourceInfo> sources;

 private:
  std::optional<std::string> current_;
};

class PreviewLoginItem final : public LoginItemControlling {
 public:
  explicit PreviewLoginItem(LoginItemStatus status) : status_(status) {}
  LoginItemStatus status() const override { return status_; }
  void setEnabled(bool enabled) override { status_ = enabled ? LoginItemStatus::enabled : LoginItemStatus::disabled; }

 private:
  LoginItemStatus status_;
};

// Both permissions granted, so no preview asks for one or opens a page.
class PreviewSettings final : public SystemSettingsOpening {
 public:
  void requestInputMonitoring() override {}
  void openInputMonitoring() override {}
  bool inputMonitoringGranted() const override { return true; }
  bool accessibilityGranted() const override { return true; }
  void requestAccessibility() override {}
  void openAccessibility() override {}
  void openLoginItems() override {}
};

// Finder, which the diagnostics know nothing of, and two keyboard tools
// they do know.
class PreviewApps final : public RunningAppsProviding {
 public:
  std::vector<std::string> runningBundleIDs() const override {
    return {"com.apple.finder", "org.pqrs.Karabiner-Elements.Settings", "com.raycast.macos"};
  }
};

}  // namespace pommelbox
