#pragma once
// What the app and the typo-correction section ask of typo correction: to
// follow the application in front, its switch, its notice, Korean spelling
// and the exception words. Its change announcements refresh the status
// item and the settings window. TypoCorrectionController is the app's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Published.h"

namespace pommelbox {

class TypoCorrectionControlling : public platform::ObservableObject {
 public:
  // None when the application in front has no bundle identifier.
  virtual void frontmostAppChanged(std::optional<std::string> bundleID) = 0;

  virtual bool isEnabled() const = 0;
  // Switching on may fail (a permission missing): isEnabled stays false
  // and the notice says why.
  virtual void setEnabled(bool enabled) = 0;
  // The current problem, localised; none when there is none.
  virtual const std::optional<std::string>& notice() const = 0;
  virtual bool koreanSpellingEnabled() const = 0;
  virtual void setKoreanSpelling(bool enabled) = 0;
  // As the user entered them, in list order.
  virtual const std::vector<std::string>& exceptionWords() const = 0;
  // False when the word was refused; nothing changes then.
  virtual bool addException(std::string_view word) = 0;
  virtual void removeException(std::string_view word) = 0;
};

}  // namespace pommelbox
