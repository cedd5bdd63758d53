#pragma once
// The app's interface to the engine. Every member is called on the main
// thread. No member throws of its own: a tap that cannot be made (its
// TapFailure) becomes the engine's state (degraded) or its shortcut status
// (unavailable), and what becomes of each rule is told through EngineEvents.
// Any other exception out of a tap is a fault and passes through the member
// that started the tap.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Engine/EngineEvent.h"
#include "PommelboxCore/Engine/EngineState.h"
#include "PommelboxCore/Focus/RemoteApps.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/System/SystemEvent.h"

namespace pommelbox {

class DiagnosticsRecorder;

class EngineControlling {
 public:
  using EventCallback = std::function<void(const EngineEvent&)>;
  using CaptureHandler = std::function<void(ModifierKey)>;

  virtual ~EngineControlling() = default;

  virtual EngineState state() const = 0;
  virtual ShortcutStatus shortcutStatus() const = 0;
  virtual const EventCallback& onEvent() const = 0;
  virtual void setOnEvent(EventCallback callback) = 0;
  virtual bool isCapturing() const = 0;
  virtual std::shared_ptr<DiagnosticsRecorder> diagnostics() const = 0;
  virtual void setDiagnostics(std::shared_ptr<DiagnosticsRecorder> recorder) = 0;
  virtual std::optional<RemoteApps::Kind> frontmostRemoteKind() const = 0;
  virtual void setFrontmostRemoteKind(std::optional<RemoteApps::Kind> kind) = 0;
  virtual ShortcutKey guestKey() const = 0;
  virtual void setGuestKey(ShortcutKey key) = 0;
  virtual const std::optional<std::string>& guestPrimaryRuleId() const = 0;
  virtual void setGuestPrimaryRuleId(std::optional<std::string> id) = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual void apply(const Config& config) = 0;
  virtual void refreshSources() = 0;
  virtual void retryShortcutIfNeeded() = 0;
  virtual void handle(SystemEvent event) = 0;
  // Records the next modifier tap for a new rule; lapses after 15 s.
  virtual void beginTriggerCapture(CaptureHandler handler) = 0;
  virtual void cancelTriggerCapture() = 0;
};

}  // namespace pommelbox
