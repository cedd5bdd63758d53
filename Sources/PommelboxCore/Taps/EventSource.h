#pragma once
// How the engine holds its two taps: the listen-only tap as an EventSource of
// raw events, the active tap as a ShortcutSource that may swallow key events
// and, optionally, strip modifier bits from the keys that pass.

#include <exception>
#include <functional>

#include "PommelboxCore/Keys/KeyEvent.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutMatcher.h"

namespace pommelbox {

// What a tap's start() throws when the tap cannot be made (a permission is
// missing, the system refused the tap or its run-loop source). Each tap
// derives its own failure from it, with its cases; the engine catches this
// type and nothing else.
struct TapFailure : std::exception {
  const char* what() const noexcept override { return "the event tap could not be made"; }
};

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Called with each raw event.
  std::function<void(const RawEvent&)> onEvent;
  // Called when the system disabled the tap, with whether it runs again.
  std::function<void(bool reenabled)> onDisabled;
  // Throws TapFailure when the tap cannot be made.
  virtual void start() = 0;
  // Harmless when not running; throws nothing.
  virtual void stop() = 0;
};

class ShortcutSource {
 public:
  virtual ~ShortcutSource() = default;
  // Answers true to swallow the key event.
  std::function<bool(const ShortcutInput&)> onInput;
  std::function<void(bool reenabled)> onDisabled;
  // Throws TapFailure when the tap cannot be made.
  virtual void start() = 0;
  // Harmless when not running; throws nothing.
  virtual void stop() = 0;
};

class ModifierStripping {
 public:
  virtual ~ModifierStripping() = default;
  virtual ModifierSet strippedModifiers() const = 0;
  virtual void setStrippedModifiers(ModifierSet keys) = 0;
};

}  // namespace pommelbox
