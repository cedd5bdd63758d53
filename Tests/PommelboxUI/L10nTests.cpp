/*
 * Checks that L10n::text gives the current language's text and returns an unknown key unchanged in
 * English and Korean, restoring the language it found.
 */
#include "PommelboxUI/L10n.h"

#include <gtest/gtest.h>

namespace pommelbox {
namespace {

TEST(L10nTest, FallsBackToEnglishThenToTheKey) {
  const L10nLanguage before = L10n::language();
  EXPECT_EQ(L10n::text("clipboardCopied"), "Copied");
  EXPECT_EQ(L10n::text("no.such.key"), "no.such.key");
  L10n::setLanguage(L10nLanguage::korean);
  EXPECT_EQ(L10n::text("clipboardCopied"), "복사했습니다");
  EXPECT_EQ(L10n::text("no.such.key"), "no.such.key");
  L10n::setLanguage(before);
}

}  // namespace
}  // namespace pommelbox
