/*
 * Provides the engine's input-source service on top of the switcher. The defaults value is read on
 * each switch to pick a strategy. Available ids are the enabled sources that are select-capable.
 */
#include "PommelboxCore/InputSources/LiveInputSourceService.h"

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/InputSources/InputSourceSwitcher.h"

namespace pommelbox {

LiveInputSourceService::LiveInputSourceService(std::shared_ptr<const InputSourceSwitcher> switcher,
                                               std::shared_ptr<platform::DefaultsDomain> defaults)
    : switcher_(std::move(switcher)), defaults_(std::move(defaults)) {}

std::optional<std::string> LiveInputSourceService::currentID() { return switcher_->catalog().currentID(); }

std::unordered_set<std::string> LiveInputSourceService::availableSourceIDs() {
  std::unordered_set<std::string> ids;
  for (auto& info : switcher_->catalog().enabledKeyboardSources()) {
    // Sources that are enabled but not select-capable are not offered to rules.
    if (info.isSelectCapable) ids.insert(std::move(info.id));
  }
  return ids;
}

std::optional<std::string> LiveInputSourceService::intermediate(const std::string& target) const {
  for (const auto& info : switcher_->catalog().enabledKeyboardSources()) {
    // Picks the first enabled, select-capable source in the system's order that is neither the
    // target nor the current source. When there is none, the switch is made with no hop.
    if (!info.isSelectCapable || info.id == target) continue;
    const auto current = switcher_->catalog().currentID();
    if (current && info.id == *current) continue;
    return info.id;
  }
  return std::nullopt;
}

SwitchOutcome LiveInputSourceService::switchTo(const std::string& id) {
  // The mode is none when there is no defaults domain or the key holds no integer. None compares
  // unequal to both 0 and 2, so it takes the reselect path.
  const auto mode = defaults_ ? defaults_->integerOnly(switchWorkaroundKey) : std::nullopt;
  if (mode == 0) return switcher_->switchTo(id, std::nullopt, verifyTimeout);
  if (mode == 2) return switcher_->switchTo(id, intermediate(id), verifyTimeout);
  SwitchOutcome outcome = switcher_->switchTo(id, std::nullopt, verifyTimeout);
  if (outcome.result == SelectResult::selected()) {
    // Some sources report themselves current before they really take the
    // keyboard; a second select after a short pause makes them stick.
    switcher_->pause(reselectDelay);
    (void)switcher_->catalog().select(id);  // the first select's outcome is the one reported
  }
  return outcome;
}

}  // namespace pommelbox
