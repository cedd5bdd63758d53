#pragma once
// The diagnostics pane: whether key events are being recorded and how many
// are held, the trigger-key probe, the conflicts found in the recorded
// events, the known input tools running beside the app, the last 30 events
// and the report for preview, saving, copying and mailing. It owns nothing:
// every value is read from the diagnostics model and its recorder when
// drawn, and every action is one of theirs. Recording runs while the pane
// is on screen: it starts when the pane appears and stops when it goes.

#include <memory>
#include <string>

#include "Platform/Views/Component.h"

namespace pommelbox {

class DiagnosticsModel;
struct ConflictWarning;

class DiagnosticsPane final : public platform::views::Component {
 public:
  // The events list shows at most this many of the latest entries.
  static constexpr std::size_t shownEvents = 30;

  explicit DiagnosticsPane(std::shared_ptr<DiagnosticsModel> model);
  platform::views::View body() override;

  // A warning's line.
  static std::string message(const ConflictWarning& warning);

 private:
  platform::views::View recordingRow() const;
  platform::views::View probeSection() const;
  platform::views::View warningsSection() const;
  platform::views::View appsSection() const;
  platform::views::View eventsSection() const;
  platform::views::View reportSection() const;

  std::shared_ptr<DiagnosticsModel> model_;
};

}  // namespace pommelbox
