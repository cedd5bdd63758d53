#pragma once
// What the app model asks of typo correction: to follow the application in
// front. Its change announcements reach the model's own observers.

#include <optional>
#include <string>

#include "Platform/Foundation/Published.h"

namespace pommelbox {

class TypoCorrectionControlling : public platform::ObservableObject {
 public:
  virtual void setFrontmostBundleID(std::optional<std::string> bundleID) = 0;
  // Recomputes the corrector's context (excluded app, the own input method)
  // from what the controller knows now.
  virtual void refreshContext() = 0;
};

}  // namespace pommelbox
