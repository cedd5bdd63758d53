#pragma once
// The privacy permissions the engine needs, and the System Settings pages
// where the user grants them. The requests answer nothing: the caller reads
// the granted state again to learn the outcome.

#include <memory>

#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class SystemSettingsOpening {
 public:
  virtual ~SystemSettingsOpening() = default;
  // Asks for Input Monitoring (the system prompts once).
  virtual void requestInputMonitoring() = 0;
  virtual void openInputMonitoring() = 0;
  virtual bool inputMonitoringGranted() const = 0;
  virtual bool accessibilityGranted() const = 0;
  // Asks for Accessibility trust, with the system's prompt.
  virtual void requestAccessibility() = 0;
  virtual void openAccessibility() = 0;
  virtual void openLoginItems() = 0;
};

// The panes' buttons that open the two pages.
inline PrivacyPanes privacyPanes(const std::shared_ptr<SystemSettingsOpening>& settings) {
  return {.openAccessibility = [settings] { settings->openAccessibility(); },
          .openInputMonitoring = [settings] { settings->openInputMonitoring(); }};
}

}  // namespace pommelbox
