#pragma once
// The control face of the simulated InputSourceRegistry: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/InputSources/InputSourceRegistry.h"

namespace platform {

class InputSourceRegistry::Control {
 public:
  // The control face of `registry`.
  static Control& of(InputSourceRegistry& registry) { return *registry.control_; }
  explicit Control(InputSourceRegistry& registry) : registry_(registry) {}

  // Installs a source; its properties are given as they are (so a test can
  // leave one out or give it the wrong kind). Answers its handle.
  InputSourceHandle install(PlistValue::Dictionary properties, bool enabled);
  // A keyboard source with every property.
  InputSourceHandle installKeyboard(const std::string& id, const std::string& name,
                                    const std::string& type = typeKeyboardLayout,
                                    std::vector<std::string> languages = {"en"}, bool selectCapable = true,
                                    bool enabled = true);
  // A bundle that `registerBundle(path)` installs.
  void provideBundle(const std::string& path, std::vector<PlistValue::Dictionary> sources);

  // The user: enables or disables a source, switches at once.
  void setEnabled(const std::string& id, bool enabled);
  void userSelect(const std::string& id);
  void clearCurrent();

  // The system: how long until a selected source becomes current (default
  // 0, at once), per source or for all; a source whose selection is never
  // confirmed; a source whose selection is refused with a status (none:
  // accepted again).
  void setSwitchLatency(double seconds);
  void setSwitchLatency(const std::string& id, double seconds);
  void setNeverConfirmed(const std::string& id, bool never);
  void refuseSelect(const std::string& id, std::optional<std::int32_t> status);
  void setListUnavailable(bool unavailable);

  int selectRequests() const { return registry_.selectRequests_; }
  std::optional<std::string> currentID() const;

 private:
  InputSourceRegistry& registry_;
};

// The control face of `registry`, for tests.
inline InputSourceRegistry::Control& controlOf(InputSourceRegistry& registry) {
  return InputSourceRegistry::Control::of(registry);
}

}  // namespace platform
