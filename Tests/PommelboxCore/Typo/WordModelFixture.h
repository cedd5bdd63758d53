#pragma once
// The typo tests' own word list and spell-checker dictionaries (the folder
// Dictionaries beside them), so that no answer depends on what the machine
// has installed: English models built once per test program, one without a
// spell checker and one over the fixture spell checker.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/AppKit/SpellChecker.h"
#include "PommelboxCore/Typo/EnglishModel.h"

namespace typo_test {

// Holds "words" (an English word list) and small hunspell dictionaries:
// en_US (the words the tests ask the spell checker about) and ru_RU.
inline std::string dictionaryFolder() { return std::string(POMMELBOX_TEST_DIR) + "/Dictionaries"; }

inline std::shared_ptr<const platform::SpellChecker> spellChecker() {
  static const auto checker = std::make_shared<const platform::SpellChecker>(dictionaryFolder());
  return checker;
}

inline std::shared_ptr<const pommelbox::EnglishModel> plainModel() {
  static const auto model = pommelbox::EnglishModel::systemModel(dictionaryFolder() + "/words",
                                                                 std::shared_ptr<const platform::SpellChecker>());
  return model;
}

inline std::shared_ptr<const pommelbox::EnglishModel> spellModel() {
  static const auto model = pommelbox::EnglishModel::systemModel(dictionaryFolder() + "/words", spellChecker());
  return model;
}

// Runs a test body once without and once with the spell checker.
struct ModelCase {
  const char* name;
  std::shared_ptr<const pommelbox::EnglishModel> (*model)();
};
inline constexpr ModelCase bothModels[] = {{"without spell checker", plainModel}, {"with spell checker", spellModel}};

#define REQUIRE_WORD_LIST() ASSERT_TRUE(typo_test::plainModel()) << "no word list in " << typo_test::dictionaryFolder()

}  // namespace typo_test
