#pragma once
// Keeps the machine awake with power-management assertions: one that stops
// idle sleep of the display (or, when the display may sleep, of the system),
// and one that stops the system sleeping at all, lid closed included.
//
// An assertion the system refuses is skipped; holding counts as success when
// at least one assertion was taken, and the options are then held as asked,
// so asking again with the same options does not retry the refused one.
//
// Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Power/PowerManagement.h"
#include "PommelboxUI/Pro/KeepAwakeControlling.h"

namespace pommelbox {

class LiveKeepAwake final : public KeepAwakeControlling {
 public:
  static constexpr const char* assertionName = "Pommelbox keep awake";

  static std::shared_ptr<LiveKeepAwake> create(std::shared_ptr<platform::PowerManagement> power);

  LiveKeepAwake(platform::Passkey<LiveKeepAwake>, std::shared_ptr<platform::PowerManagement> power);
  // Releases whatever is held.
  ~LiveKeepAwake() override;
  LiveKeepAwake(const LiveKeepAwake&) = delete;
  LiveKeepAwake& operator=(const LiveKeepAwake&) = delete;

  [[nodiscard]] bool hold(bool display, bool preventLidSleep) override;
  void release() override;

 private:
  struct Options {
    bool display = false;
    bool lid = false;
    bool operator==(const Options&) const = default;
  };

  std::shared_ptr<platform::PowerManagement> power_;
  std::vector<platform::IOPMAssertionID> assertionIDs_;
  // Present exactly when assertionIDs_ is not empty.
  std::optional<Options> held_;
};

}  // namespace pommelbox
