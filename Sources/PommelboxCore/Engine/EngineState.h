/*
 * Holds the engine's state as a tagged case with a reason that only the degraded case uses. It is
 * built through three named constructors, and the header also carries the shortcut status and both
 * types' text names.
 */
#pragma once
// What the status item and the settings show about the engine.

#include <cstdint>
#include <string_view>

namespace pommelbox {

enum class DegradedReason : std::uint8_t { permissionMissing, tapDisabled };

struct EngineState {
  enum class Case : std::uint8_t { running, stopped, degraded };
  Case kind = Case::stopped;
  DegradedReason reason = DegradedReason::permissionMissing;  // of a degraded state

  static constexpr EngineState running() { return {Case::running}; }
  static constexpr EngineState stopped() { return {Case::stopped}; }
  static constexpr EngineState degraded(DegradedReason r) { return {Case::degraded, r}; }

  // The reason is ignored unless both states are degraded, so running() equals a running state
  // whose reason field differs.
  constexpr bool operator==(const EngineState& o) const {
    return kind == o.kind && (kind != Case::degraded || reason == o.reason);
  }
};

enum class ShortcutStatus : std::uint8_t { notNeeded, running, unavailable };

std::string_view toRaw(DegradedReason reason);
std::string_view toRaw(ShortcutStatus status);

}  // namespace pommelbox
