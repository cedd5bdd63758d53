#include "Platform/AppKit/SavePanel.h"

#include "Platform/AppKit/SavePanelControl.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"

namespace platform {

SavePanel::SavePanel() : control_(std::make_unique<Control>(*this)) {}

SavePanel::~SavePanel() = default;

std::optional<std::string> SavePanel::runModal(const Request& request) {
  requests_.push_back(request);
  if (!scripted_.empty()) {
    std::optional<std::string> answer = std::move(scripted_.front());
    scripted_.pop_front();
    return answer;
  }
  const std::string& name = request.nameFieldValue;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
  return files::join(request.directory.value_or(paths::home()), name);
}

}  // namespace platform
