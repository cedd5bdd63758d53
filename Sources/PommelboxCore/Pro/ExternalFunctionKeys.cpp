/*
 * Turns a keyboard's vendor and product into a profile of consumer-to-function-key remaps, and
 * renders it as the matching and mapping texts the HID utility takes. profile picks the Apple
 * refusal, a table entry or the generic remaps; hidutilArguments calls matchingJSON and
 * mappingJSON and assembles the argument list. Each remap pairs a consumer-page source with a
 * keyboard-page destination, both encoded by usageValue.
 */
#include "PommelboxCore/Pro/ExternalFunctionKeys.h"

#include <algorithm>

#include "Platform/Foundation/JsonValue.h"

namespace pommelbox::ExternalFunctionKeys {

namespace {

// HID usage pages: consumer for the source keys, keyboard for the function-key destinations.
constexpr std::uint64_t consumerPage = 0x0C;
constexpr std::uint64_t keyboardPage = 0x07;

}  // namespace

const std::vector<ExternalKeyboardProfile>& profiles() {
  // Built once on first call; a function-local static is initialised thread-safely, and the
  // returned reference lives as long as the program.
  static const std::vector<ExternalKeyboardProfile> known{
      {"Logitech K810", 1133, 45849, {{0xCD, 7}, {0xE2, 8}, {0xEA, 9}, {0xE9, 10}, {0x223, 11}}},
  };
  return known;
}

const std::vector<ExternalKeyboardProfile::Remap>& genericRemaps() {
  static const std::vector<ExternalKeyboardProfile::Remap> remaps{
      {0x70, 1},   // display brightness down
      {0x6F, 2},   // display brightness up
      {0x29F, 3},  // show all windows
      {0x2A0, 4},  // show all applications
      {0xB6, 7},   // previous track
      {0xCD, 8},   // play/pause
      {0xB5, 9},   // next track
      {0xE2, 10},  // mute
      {0xEA, 11},  // volume down
      {0xE9, 12},  // volume up
  };
  return remaps;
}

std::optional<ExternalKeyboardProfile> profile(int vendorID, int productID, std::string_view name) {
  // The Apple check runs before the table, so no table entry can give an Apple keyboard a profile.
  if (std::ranges::find(appleVendorIDs, vendorID) != appleVendorIDs.end()) return std::nullopt;
  for (const ExternalKeyboardProfile& known : profiles()) {
    if (known.vendorID == vendorID && known.productID == productID) return known;
  }
  // An unknown keyboard gets a copy of the generic remaps under the caller's name.
  return ExternalKeyboardProfile{std::string(name), vendorID, productID, genericRemaps()};
}

// F1 to F12 are consecutive keyboard usages, so 57 + 1 = 58 = 0x3A and 57 + 12 = 69 = 0x45;
// numbers 0 or 13 clamp to F1 or F12.
std::uint64_t functionKeyUsage(int number) { return static_cast<std::uint64_t>(57 + std::clamp(number, 1, 12)); }

std::optional<std::string> matchingJSON(const ExternalKeyboardProfile& profile) {
  return platform::json::encode(
      platform::json::Value{{"VendorID", profile.vendorID}, {"ProductID", profile.productID}});
}

std::optional<std::string> mappingJSON(const ExternalKeyboardProfile& profile, bool enabled) {
  platform::json::Value list = platform::json::Value::array();
  // When disabled the list stays empty, so the same keyboard's earlier mapping is cleared.
  if (enabled) {
    for (const ExternalKeyboardProfile::Remap& remap : profile.remaps) {
      // Example: remap {0xCD, 8} gives source 0x0C << 32 | 0xCD = 0xC000000CD and destination 0x07
      // << 32 | 0x41 = 0x700000041.
      list.push_back(
          {{"HIDKeyboardModifierMappingSrc", usageValue(consumerPage, remap.consumerUsage)},
           {"HIDKeyboardModifierMappingDst", usageValue(keyboardPage, functionKeyUsage(remap.functionKey))}});
    }
  }
  return platform::json::encode(platform::json::Value{{"UserKeyMapping", list}});
}

std::optional<std::vector<std::string>> hidutilArguments(const ExternalKeyboardProfile& profile, bool enabled) {
  std::optional<std::string> matching = matchingJSON(profile);
  std::optional<std::string> mapping = mappingJSON(profile, enabled);
  // Both texts must exist; a missing matching text must never turn into an empty one, which would
  // match every keyboard.
  if (!matching || !mapping) return std::nullopt;
  return std::vector<std::string>{"property", "--matching", std::move(*matching), "--set", std::move(*mapping)};
}

}  // namespace pommelbox::ExternalFunctionKeys
