#pragma once
// How the engine reads and switches input sources. Throws nothing: a source
// that is missing or refuses the switch shows in the SwitchOutcome's result,
// and one that never became current in its `verified` being false.

#include <optional>
#include <string>
#include <unordered_set>

#include "PommelboxCore/InputSources/InputSourceInfo.h"

namespace pommelbox {

class InputSourceService {
 public:
  virtual ~InputSourceService() = default;
  // None when the system names no current keyboard source.
  virtual std::optional<std::string> currentID() = 0;
  // The ids a rule may switch to.
  virtual std::unordered_set<std::string> availableSourceIDs() = 0;
  virtual SwitchOutcome switchTo(const std::string& id) = 0;
};

}  // namespace pommelbox
