/*
 * Defines what the engine reports: one variant over eight payload structs, each with defaulted
 * equality, so whole events compare member by member. The routing code uses it to deliver a
 * SwitchSuppressed with the secureInput reason when a modifier tap is swallowed. resetReason maps
 * session changes to reset reasons. The toRaw overloads declared here are defined in
 * EngineState.cpp and give each reason its text name.
 */
#pragma once
// One thing the engine did, as the app's callback and the diagnostics see it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "PommelboxCore/Engine/EngineState.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/System/SystemEvent.h"

namespace pommelbox {

// secureInput is the only value, and SwitchSuppressed uses it as its default.
enum class SuppressReason : std::uint8_t { secureInput };

// Only BrokenSource carries data; the two empty cases equal any other of their kind, so comparing
// reasons compares the case and, for a broken source, its id list in order.
struct SkipReason {
  struct BrokenSource {
    std::vector<std::string> ids;  // source A first, then source B
    bool operator==(const BrokenSource&) const = default;
  };
  struct RemoteApp {
    bool operator==(const RemoteApp&) const = default;
  };
  struct GuestKeyUnavailable {
    bool operator==(const GuestKeyUnavailable&) const = default;
  };
  std::variant<BrokenSource, RemoteApp, GuestKeyUnavailable> value;

  bool operator==(const SkipReason&) const = default;
};

// resetReason produces six of these; tapDisabled, configChanged and stopped never come from it,
// and stopped is the default of Reset.
enum class ResetReason : std::uint8_t {
  tapDisabled,
  sleep,
  wake,
  screenLocked,
  screenUnlocked,
  sessionInactive,
  sessionActive,
  configChanged,
  stopped,
};

std::string_view toRaw(SuppressReason reason);
std::string_view toRaw(ResetReason reason);

// The reset that a session change causes.
constexpr ResetReason resetReason(SystemEvent event) {
  // Each system event maps to exactly one reason, for example willSleep to sleep and
  // sessionResigned to sessionInactive.
  switch (event) {
    case SystemEvent::willSleep: return ResetReason::sleep;
    case SystemEvent::didWake: return ResetReason::wake;
    case SystemEvent::screenLocked: return ResetReason::screenLocked;
    case SystemEvent::screenUnlocked: return ResetReason::screenUnlocked;
    case SystemEvent::sessionResigned: return ResetReason::sessionInactive;
    case SystemEvent::sessionBecameActive: return ResetReason::sessionActive;
  }
  return ResetReason::sessionActive;  // not reached: every case returns
}

namespace engine_events {

struct StateChanged {
  EngineState state;
  bool operator==(const StateChanged&) const = default;
};
struct Switched {
  std::string ruleId;
  std::optional<std::string> from;
  std::string to;
  // verified and latencyMs default to false and 0, and equality includes them, so two otherwise
  // identical switches with different latencies compare unequal.
  bool verified = false;
  double latencyMs = 0;
  bool operator==(const Switched&) const = default;
};
struct SwitchFailed {
  std::string ruleId;
  std::string to;
  SelectResult result;
  bool operator==(const SwitchFailed&) const = default;
};
struct SwitchSuppressed {
  std::string ruleId;
  SuppressReason reason = SuppressReason::secureInput;
  bool operator==(const SwitchSuppressed&) const = default;
};
struct RuleSkipped {
  std::string ruleId;
  SkipReason reason;
  bool operator==(const RuleSkipped&) const = default;
};
struct GuestKeySent {
  std::string ruleId;
  ShortcutKey key;
  bool operator==(const GuestKeySent&) const = default;
};
struct Reset {
  ResetReason reason = ResetReason::stopped;
  bool operator==(const Reset&) const = default;
};
struct ShortcutStatusChanged {
  ShortcutStatus status = ShortcutStatus::notNeeded;
  bool operator==(const ShortcutStatusChanged&) const = default;
};

}  // namespace engine_events

// Holds exactly one payload; defaulted equality compares the held alternative first, so events of
// different kinds never compare equal.
struct EngineEvent {
  using StateChanged = engine_events::StateChanged;
  using Switched = engine_events::Switched;
  using SwitchFailed = engine_events::SwitchFailed;
  using SwitchSuppressed = engine_events::SwitchSuppressed;
  using RuleSkipped = engine_events::RuleSkipped;
  using GuestKeySent = engine_events::GuestKeySent;
  using Reset = engine_events::Reset;
  using ShortcutStatusChanged = engine_events::ShortcutStatusChanged;

  std::variant<StateChanged, Switched, SwitchFailed, SwitchSuppressed, RuleSkipped, GuestKeySent, Reset,
               ShortcutStatusChanged>
      value;

  // Answers a pointer into the event when it holds T and null otherwise, so a caller can test the
  // kind and read the payload in one step, as in event.as<Switched>().
  template <class T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
  bool operator==(const EngineEvent&) const = default;
};

}  // namespace pommelbox
