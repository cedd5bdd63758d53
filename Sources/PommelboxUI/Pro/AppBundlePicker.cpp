/*
 * Runs a modal open panel limited to application bundles, starting in /Applications, and answers
 * the identifier read from the chosen bundle's Info dictionary.
 */
#include "PommelboxUI/Pro/AppBundlePicker.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Foundation/Bundle.h"

namespace pommelbox {

std::optional<std::string> AppBundlePicker::pick(platform::OpenPanel& panel) {
  // Application bundles are chosen as files.
  const auto chosen = panel.runModal({.canChooseFiles = true,
                                      .canChooseDirectories = false,
                                      .allowsMultipleSelection = false,
                                      .allowedContentTypes = {platform::OpenPanel::applicationType},
                                      .directory = "/Applications"});
  // An empty selection, as when the user cancels, answers none; with multiple selection off, only
  // the first entry is read.
  if (chosen.empty()) return std::nullopt;
  auto identifier = platform::bundle::text(platform::bundle::infoDictionary(chosen.front()), "CFBundleIdentifier");
  // A missing key and an empty identifier both answer none, so a caller never gets an empty
  // identifier.
  if (!identifier || identifier->empty()) return std::nullopt;
  return identifier;
}

}  // namespace pommelbox
