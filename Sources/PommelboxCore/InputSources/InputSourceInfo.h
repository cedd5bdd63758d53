#pragma once
// Value types of the input-source catalogue: one keyboard input source, the
// result of a select request and of a verified switch.

#include <cstdint>
#include <string>
#include <vector>

namespace pommelbox {

struct InputSourceInfo {
  std::string id;                      // e.g. "com.apple.keylayout.ABC"
  std::string name;                    // localised; the id when unreadable
  std::string type;                    // empty when missing
  std::vector<std::string> languages;  // in the platform's order
  bool isSelectCapable = false;

  bool operator==(const InputSourceInfo&) const = default;
};

struct [[nodiscard]] SelectResult {
  enum class Case : std::uint8_t { selected, notFound, failed };
  Case kind = Case::selected;
  std::int32_t status = 0;  // the platform's status of a failed request

  static constexpr SelectResult selected() { return {Case::selected, 0}; }
  static constexpr SelectResult notFound() { return {Case::notFound, 0}; }
  static constexpr SelectResult failed(std::int32_t status) { return {Case::failed, status}; }

  constexpr bool operator==(const SelectResult& o) const {
    return kind == o.kind && (kind != Case::failed || status == o.status);
  }
};

struct [[nodiscard]] SwitchOutcome {
  std::string requested;
  SelectResult result;
  bool verified = false;
  double latencyMs = 0;

  bool operator==(const SwitchOutcome&) const = default;
};

}  // namespace pommelbox
