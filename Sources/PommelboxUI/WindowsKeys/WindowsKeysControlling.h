#pragma once
// What the app asks of the Windows keys feature: the rule list, so that the
// keys of the switching rules stay untranslated; the application in front;
// the menu's switch. Its change announcements refresh the status item and
// the settings window. WindowsKeysController is the app's.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Config/Rule.h"

namespace pommelbox {

class WindowsKeysControlling : public platform::ObservableObject {
 public:
  virtual bool isEnabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  // The whole rule list, after every change of it.
  virtual void rulesChanged(const std::vector<Rule>& rules) = 0;
  // None when the application in front has no bundle identifier.
  virtual void frontmostAppChanged(const std::optional<std::string>& bundleID) = 0;
};

}  // namespace pommelbox
