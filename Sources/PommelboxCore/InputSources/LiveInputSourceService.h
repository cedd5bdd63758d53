#pragma once
// The system's input-source service for the engine. How a switch is made is
// chosen on every switch by the integer under "switchWorkaround" in the
// process's standard defaults, which nothing in the product writes: 0 selects
// once, 2 hops through another source first, anything else (the default)
// selects once more 0.06 s after a successful switch.

#include <memory>

#include "PommelboxCore/InputSources/InputSourceService.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class InputSourceSwitcher;

class LiveInputSourceService final : public InputSourceService {
 public:
  static constexpr const char* switchWorkaroundKey = "switchWorkaround";
  static constexpr double verifyTimeout = 0.5;
  static constexpr double reselectDelay = 0.06;

  LiveInputSourceService(std::shared_ptr<const InputSourceSwitcher> switcher,
                         std::shared_ptr<platform::DefaultsDomain> defaults);

  std::optional<std::string> currentID() override;
  std::unordered_set<std::string> availableSourceIDs() override;
  SwitchOutcome switchTo(const std::string& id) override;

 private:
  std::optional<std::string> intermediate(const std::string& target) const;

  std::shared_ptr<const InputSourceSwitcher> switcher_;
  std::shared_ptr<platform::DefaultsDomain> defaults_;
};

}  // namespace pommelbox
