#pragma once

#include <functional>

#include "PommelboxCore/Typo/TypoSession.h"

namespace pommelbox {

// Carries out a replacement: erases the mistyped word and types what was
// meant, or replays its keys in another input source.
class TypoReplacing {
 public:
  // Called once when the wait of a started replay ends: true when its keys
  // were typed in the target source, false when nothing was typed (the
  // switch was not seen in time, or the user typed meanwhile).
  using ReplayFinished = std::function<void(bool replayed)>;

  virtual ~TypoReplacing() = default;

  // True when the replacement was started. `finished` is called only for a
  // replay that was started.
  virtual bool apply(const TypoSession::Replacement& replacement, ReplayFinished finished) = 0;
  bool apply(const TypoSession::Replacement& replacement) { return apply(replacement, {}); }
};

}  // namespace pommelbox
