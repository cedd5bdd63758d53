/*
 * Tests ClipboardPolicy, which decides whether a clipboard change is skipped. Before reading, it
 * judges by the offered type names and the frontmost app; after reading, by whether the text is
 * blank or over the byte limit.
 */
#include "PommelboxCore/Notes/ClipboardPolicy.h"

#include <gtest/gtest.h>

namespace pommelbox {
namespace {

const std::string kText = "public.utf8-plain-text";

TEST(ClipboardPolicyTests, BeforeReading) {
  // One excluded app and a limit of 204800 bytes.
  ClipboardPolicy policy{{"com.apple.Passwords"}, 204800};
  struct Case {
    std::vector<std::string> types;
    std::optional<std::string> front;
    std::optional<ClipboardSkip> expected;
  };
  // The checks run in order: a concealed or transient type wins over an excluded app, and an
  // excluded app wins over having no text type. App names match case-sensitively, and one text
  // type among others is enough.
  const Case cases[] = {
      {{kText, "org.nspasteboard.ConcealedType"}, "com.apple.Passwords", ClipboardSkip::concealed},
      {{"org.nspasteboard.TransientType"}, std::nullopt, ClipboardSkip::concealed},
      {{kText}, "com.apple.Passwords", ClipboardSkip::excludedApp},
      {{kText}, "com.apple.passwords", std::nullopt},
      {{}, "com.apple.Passwords", ClipboardSkip::excludedApp},
      {{}, "com.other", ClipboardSkip::notText},
      {{"public.png", "public.file-url"}, std::nullopt, ClipboardSkip::notText},
      {{"NSStringPboardType"}, std::nullopt, std::nullopt},
      {{"public.png", "public.plain-text"}, "com.other", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(policy.skipBeforeReading(c.types, c.front), c.expected);
}

TEST(ClipboardPolicyTests, AfterReading) {
  const ClipboardPolicy policy{{}, 204800};
  // Unicode whitespace counts as blank, not only ASCII whitespace.
  EXPECT_EQ(policy.skipAfterReading(" \t\n\r\x0b\x0c\xC2\x85\xC2\xA0\xE2\x80\xA8\xE3\x80\x80"), ClipboardSkip::empty);
  EXPECT_EQ(policy.skipAfterReading(""), ClipboardSkip::empty);
  EXPECT_EQ(policy.skipAfterReading("  x  "), std::nullopt);
  // The limit is inclusive: exactly 204800 bytes is kept.
  EXPECT_EQ(policy.skipAfterReading(std::string(204800, 'a')), std::nullopt);
  EXPECT_EQ(policy.skipAfterReading(std::string(204801, 'a')), ClipboardSkip::tooLarge);
  std::string hangul;
  // Three bytes per character push the total one byte over the limit while the character count
  // stays far below 204800, so the limit counts bytes.
  for (int i = 0; i < 68267; ++i) hangul += "\xEA\xB0\x80";  // 204801 bytes, 68267 characters
  EXPECT_EQ(policy.skipAfterReading(hangul), ClipboardSkip::tooLarge);
}

TEST(ClipboardPolicyTests, Tables) {
  EXPECT_EQ(ClipboardPolicy::concealedTypes().size(), 3u);
  EXPECT_EQ(ClipboardPolicy::textTypes().size(), 3u);
  ASSERT_EQ(ClipboardPolicy::defaultExcludedApps().size(), 8u);
  EXPECT_EQ(ClipboardPolicy::defaultExcludedApps().front(), "com.1password.1password");
  EXPECT_EQ(ClipboardPolicy::defaultExcludedApps().back(), "com.lastpass.LastPass");
}

}  // namespace
}  // namespace pommelbox
