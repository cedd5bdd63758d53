/*
 * Plays the user of a save panel: runModal logs each request, then answers the next scripted
 * choice, or else takes the proposed name in the starting folder.
 */
#include "Platform/AppKit/SavePanel.h"

#include "Platform/AppKit/SavePanelControl.h"

#include <utility>
#include "Platform/Foundation/Files.h"

namespace platform {

SavePanel::SavePanel(std::string homeFolder)
    : homeFolder_(std::move(homeFolder)), control_(std::make_unique<Control>(*this)) {}

SavePanel::~SavePanel() = default;

std::optional<std::string> SavePanel::runModal(const Request& request) {
  // Logged before anything else, so scripted and cancelled runs also appear in requests().
  requests_.push_back(request);
  if (!scripted_.empty()) {
    std::optional<std::string> answer = std::move(scripted_.front());
    scripted_.pop_front();
    return answer;
  }
  const std::string& name = request.nameFieldValue;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
  return files::join(request.directory.value_or(homeFolder_), name);
}

}  // namespace platform
