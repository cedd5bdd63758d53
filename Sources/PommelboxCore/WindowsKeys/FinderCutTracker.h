#pragma once
// The state machine of one cut of files in Finder. Finder has no cut for
// files: a Control+X is sent as Command+C, and once the copy has really put
// files on the pasteboard the cut is armed; the next Control+V then moves
// the files (Command+Option+V), provided nothing was copied in between and
// the cut is at most five minutes old. One cut serves one paste.
//
//   idle --cutSent--> pending --settle (count rose, files)--> armed --paste--> idle
//
// A token numbers the cuts, so that a settle scheduled for an older cut
// changes nothing.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pommelbox {

struct FinderCutTracker {
  static constexpr double settleDelay = 0.3;
  static constexpr double expiry = 300;

  struct Armed {
    std::int64_t count = 0;  // the pasteboard's change count right after the copy
    double at = 0;           // when the cut was armed, on the coordinator's clock
    bool operator==(const Armed&) const = default;
  };
  enum class PasteMode : std::uint8_t { copy, move };

  // Raised by every cut, paste, reset and change of the front app away
  // from Finder; never by a settle.
  std::int64_t token = 0;
  // The change count read just before the copy of a cut was sent, while
  // that cut waits to settle.
  std::optional<std::int64_t> pendingBefore;
  std::optional<Armed> armed;

  bool isArmed() const { return armed.has_value(); }

  void reset();
  // Answers the new token, which the settle must bring back.
  std::int64_t cutSent(std::int64_t countBefore);
  // True when this settle armed the cut.
  bool settle(std::int64_t forToken, std::int64_t countAfter, bool hasFileURLs, double now);
  PasteMode paste(std::int64_t currentCount, bool hasFileURLs, double now);
  // Switching between Finder windows keeps the cut; any other app, or none,
  // drops it.
  void frontmostChanged(std::optional<std::string_view> bundleID);

  bool operator==(const FinderCutTracker&) const = default;
};

}  // namespace pommelbox
