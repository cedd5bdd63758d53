#pragma once
// A bare change counter: the diagnostics views redraw their recorded events
// and probe state when it changes. Raised by one for each change of the
// diagnostics recorder and each start of the key probe; never lowered.
// Main thread only.

#include <cstdint>

#include "Platform/Foundation/Published.h"

namespace pommelbox {

class DiagnosticsFeed final : public platform::ObservableObject {
 public:
  platform::Published<std::int64_t> revision{this, 0};
};

}  // namespace pommelbox
