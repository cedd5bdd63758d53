#pragma once
// English models over the installed word list, built once per test program:
// one without a spell checker and one over the system spell checker.

#include <gtest/gtest.h>

#include <memory>

#include "Platform/AppKit/SpellChecker.h"
#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Typo/EnglishModel.h"

namespace typo_test {

// The spell checker over the system's dictionaries, one per test program.
inline std::shared_ptr<platform::SpellChecker> systemSpellChecker() {
  static const auto checker = std::make_shared<platform::SpellChecker>(platform::SpellChecker::systemDictionaryFolder);
  return checker;
}

inline std::shared_ptr<const pommelbox::EnglishModel> plainModel() {
  static const auto model = pommelbox::EnglishModel::systemModel(pommelbox::EnglishModel::systemWordListPath, nullptr);
  return model;
}

inline std::shared_ptr<const pommelbox::EnglishModel> spellModel() {
  static const auto model = pommelbox::EnglishModel::systemModel(pommelbox::EnglishModel::systemWordListPath,
                                                                  systemSpellChecker());
  return model;
}

// Runs a test body once without and once with the spell checker.
struct ModelCase {
  const char* name;
  std::shared_ptr<const pommelbox::EnglishModel> (*model)();
};
inline constexpr ModelCase bothModels[] = {{"without spell checker", plainModel}, {"with spell checker", spellModel}};

#define REQUIRE_WORD_LIST()                                                      \
  if (!typo_test::plainModel()) GTEST_SKIP() << "no word list at /usr/share/dict/words"

}  // namespace typo_test
