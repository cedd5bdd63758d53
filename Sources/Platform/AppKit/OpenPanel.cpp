/*
 * Each run records its request and answers the oldest scripted choice, used once; with none queued
 * it answers empty, as a cancel.
 */
#include "Platform/AppKit/OpenPanel.h"

#include "Platform/AppKit/OpenPanelControl.h"

namespace platform {

OpenPanel::OpenPanel() : control_(std::make_unique<Control>(*this)) {}

OpenPanel::~OpenPanel() = default;

std::vector<std::string> OpenPanel::runModal(const Request& request) {
  requests_.push_back(request);
  if (scripted_.empty()) return {};
  std::vector<std::string> answer = std::move(scripted_.front());
  scripted_.pop_front();
  return answer;
}

}  // namespace platform
