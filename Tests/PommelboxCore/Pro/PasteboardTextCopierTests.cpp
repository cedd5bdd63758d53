/*
 * Checks that copying text replaces what the pasteboard held: the change count rises, the earlier
 * file-URL type is gone, and only the plain string type remains, holding the text exactly, newline
 * included.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"
#include "PommelboxCore/Pro/PasteboardTextCopier.h"

using namespace pommelbox;

TEST(PasteboardTextCopier, ReplacesTheContent) {
  auto pasteboard = std::make_shared<platform::Pasteboard>();
  ASSERT_TRUE(pasteboard->setString("old", "public.file-url"));
  const std::int64_t before = pasteboard->changeCount();
  PasteboardTextCopier(pasteboard).copy("/a\n/b");
  EXPECT_GT(pasteboard->changeCount(), before);
  EXPECT_EQ(pasteboard->types(), std::vector<std::string>{platform::Pasteboard::typeString});
  EXPECT_EQ(pasteboard->stringForType(platform::Pasteboard::typeString), "/a\n/b");
}
