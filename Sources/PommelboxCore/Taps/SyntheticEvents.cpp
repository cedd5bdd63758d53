#include "PommelboxCore/Taps/SyntheticEvents.h"

#include <limits>
#include <random>

namespace pommelbox::SyntheticEvents {

std::int64_t marker() {
  // A function-local static is initialised once, safely, from any thread.
  static const std::int64_t value = [] {
    std::random_device device;
    std::uniform_int_distribution<std::int64_t> pick(1, std::numeric_limits<std::int64_t>::max());
    return pick(device);
  }();
  return value;
}

}  // namespace pommelbox::SyntheticEvents
