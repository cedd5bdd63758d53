#pragma once
// The state of the simulated Accessibility that the service, its element
// references and its control face share. Private to the stand-in.

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

#include "Platform/Accessibility/AccessibilityControl.h"

namespace platform {

struct AccessibilityCore : std::enable_shared_from_this<AccessibilityCore> {
  bool trusted = true;
  bool grantsOnPrompt = false;
  int prompts = 0;
  double secondsWaited = 0;
  std::map<pid_t, std::shared_ptr<SimulatedApplication>> applications;
  std::map<std::string, KeyTranslator> translators;
  KeyTranslator usLayout = usLayoutTyping;
  std::optional<PlistValue::Array> windowList = PlistValue::Array{};

  // A reference to `element` of the application running as `pid`.
  AXUIElement reference(const std::shared_ptr<SimulatedElement>& element, pid_t pid) {
    return AXUIElement(element, weak_from_this(), pid);
  }
};

}  // namespace platform
