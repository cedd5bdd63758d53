/*
 * Builds a rule whose id is a fresh UUID string; the other arguments pass through unchanged.
 */
#include "PommelboxCore/Config/Rule.h"

#include "Platform/Foundation/Uuid.h"

namespace pommelbox {

Rule Rule::make(Trigger trigger, Action action, bool enabled, bool switchOnPress) {
  return Rule{platform::newUuidString(), enabled, trigger, std::move(action), switchOnPress};
}

}  // namespace pommelbox
