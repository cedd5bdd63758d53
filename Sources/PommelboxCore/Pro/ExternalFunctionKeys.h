#pragma once
// Function keys for external keyboards. The system's "use F1, F2… as
// standard function keys" acts on Apple keyboards only; many others send
// media and brightness commands (consumer-page usages) from their top row.
// This decides which of a keyboard's consumer keys become which function
// key and writes the two JSON texts the HID utility takes:
//
//   hidutil property --matching {"ProductID":45849,"VendorID":1133}
//                    --set {"UserKeyMapping":[{"HIDKeyboardModifierMappingDst":…,"HIDKeyboardModifierMappingSrc":…},…]}
//
// The matching text selects the keyboard; the mapping installs the
// remapping, or clears it when empty.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pommelbox {

struct ExternalKeyboardProfile {
  struct Remap {
    std::uint32_t consumerUsage = 0;  // usage on the consumer page (0x0C)
    int functionKey = 1;              // n of the function key Fn, 1 to 12
    bool operator==(const Remap&) const = default;
  };

  std::string name;  // shown to the user
  int vendorID = 0;
  int productID = 0;
  std::vector<Remap> remaps;

  bool operator==(const ExternalKeyboardProfile&) const = default;
};

namespace ExternalFunctionKeys {

// Keyboards of these vendors (Apple, 0x05AC) follow the system setting and
// get no profile.
inline constexpr std::array<int, 1> appleVendorIDs{1452};
inline constexpr const char* hidutilPath = "/usr/bin/hidutil";

// The known keyboards with their own remaps.
const std::vector<ExternalKeyboardProfile>& profiles();
// The remaps of every other keyboard: F1–F4 and F7–F12 (F5 and F6 stay).
const std::vector<ExternalKeyboardProfile::Remap>& genericRemaps();

// None for an Apple keyboard; a known keyboard's own profile (under its
// table name); otherwise the generic remaps under the name given.
std::optional<ExternalKeyboardProfile> profile(int vendorID, int productID, std::string_view name);

// The HID utility's usage encoding: the page in the upper 32 bits.
constexpr std::uint64_t usageValue(std::uint64_t page, std::uint64_t usage) { return page << 32 | usage; }
// The keyboard-page usage of function key `number`, clamped to 1…12: F1 is
// 0x3A, F12 is 0x45.
std::uint64_t functionKeyUsage(int number);

// The texts handed to the HID utility: compact JSON, keys sorted. None when
// a text could not be made; nothing must run then, as an empty matching
// object would select every keyboard.
std::optional<std::string> matchingJSON(const ExternalKeyboardProfile& profile);
// The keyboard's remaps while `enabled`; an empty list (which clears an
// earlier mapping) when not, or when the profile has none.
std::optional<std::string> mappingJSON(const ExternalKeyboardProfile& profile, bool enabled);

// The arguments after the program's path: "property", "--matching", the
// matching text, "--set", the mapping text. None when either text is.
std::optional<std::vector<std::string>> hidutilArguments(const ExternalKeyboardProfile& profile, bool enabled);

}  // namespace ExternalFunctionKeys

}  // namespace pommelbox
