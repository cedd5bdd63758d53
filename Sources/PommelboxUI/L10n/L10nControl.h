#pragma once
// The control face of the app's texts: while an override lives, L10n answers
// in the given language and, when given, from the given tables instead of
// the shipped ones. Overrides nest, the newest winning, and end in reverse
// order; none may start or end while another thread is looking texts up.
// Included by tests and benchmarks, and by L10n.cpp, which keeps the state
// it sets; never by other product code.

#include <memory>

#include "PommelboxUI/L10n/L10nLanguage.h"

namespace pommelbox {

class LocalizationFiles;

namespace L10n {

class Override {
 public:
  explicit Override(L10nLanguage language, std::shared_ptr<LocalizationFiles> files = nullptr);
  ~Override();
  Override(const Override&) = delete;
  Override& operator=(const Override&) = delete;

 private:
  int previousLanguage_;
  LocalizationFiles* previousFiles_;
  std::shared_ptr<LocalizationFiles> files_;
};

}  // namespace L10n
}  // namespace pommelbox
