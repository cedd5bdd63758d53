#pragma once
// The one layer over the system's text input sources: lists the enabled
// keyboard sources, reads the current one, selects, registers and enables by
// id. Keeps nothing: every call asks the system afresh.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"

namespace platform {
class InputSourceRegistry;
struct InputSourceHandle;
}  // namespace platform

namespace pommelbox {

class InputSourceCatalog {
 public:
  explicit InputSourceCatalog(std::shared_ptr<platform::InputSourceRegistry> registry);

  std::optional<std::string> currentID() const;
  // In the system's order; nothing sorted, merged or filtered.
  std::vector<InputSourceInfo> enabledKeyboardSources() const;
  SelectResult select(const std::string& id) const;
  bool isEnabled(const std::string& id) const;
  // The system's status unchanged (0 is success).
  std::int32_t registerBundle(const std::string& path) const;
  // Among all installed sources, enabled or not.
  [[nodiscard]] bool enable(const std::string& id) const;
  [[nodiscard]] bool selectInstalled(const std::string& id) const;

  platform::InputSourceRegistry& registry() const { return *registry_; }

  // The properties of a keyboard source as the registry keeps them, the
  // ones enabledKeyboardSources() reads `source` back from: for a machine
  // that starts with the source installed.
  static platform::PlistValue::Dictionary registryEntry(const InputSourceInfo& source);

 private:
  std::optional<platform::InputSourceHandle> installedSource(const std::string& id) const;

  std::shared_ptr<platform::InputSourceRegistry> registry_;
};

}  // namespace pommelbox
