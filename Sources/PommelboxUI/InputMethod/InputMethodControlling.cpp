/*
 * Gives the menu bar's label and badge for the input method's own source from its last heard
 * state, and none for any other source.
 */
#include "PommelboxUI/InputMethod/InputMethodControlling.h"

#include "PommelboxUI/StatusMenu/SourceLabel.h"

namespace pommelbox {

std::optional<std::string> InputMethodControlling::sourceLabel(const std::string& sourceID) const {
  if (!PommelIMEBridge::isIMESource(sourceID)) return std::nullopt;
  if (const auto& known = state()) return SourceLabel::imeLabel(known->language, known->koreanLayout);
  return std::nullopt;
}

std::optional<StatusBadge> InputMethodControlling::sourceBadge(const std::string& sourceID) const {
  // Unlike the label, the badge also needs the installer's ready status.
  if (!PommelIMEBridge::isIMESource(sourceID) || status() != PommelIMEInstaller::Status::ready) return std::nullopt;
  if (const auto& known = state()) return StatusBadge::ime(known->language, known->koreanLayout);
  return std::nullopt;
}

}  // namespace pommelbox
