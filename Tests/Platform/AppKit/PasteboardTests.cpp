#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Strings = std::vector<std::string>;

TEST(Pasteboard, CountRisesOncePerReplacedContent) {
  Pasteboard pasteboard;
  EXPECT_EQ(pasteboard.changeCount(), 0);
  EXPECT_TRUE(pasteboard.types().empty());
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), std::nullopt);

  // Our own write: one clear, then any number of types for the same content.
  EXPECT_EQ(pasteboard.clearContents(), 1);
  EXPECT_TRUE(pasteboard.setString("hello", Pasteboard::typeString));
  EXPECT_TRUE(pasteboard.setString("<b>hello</b>", "public.html"));
  EXPECT_TRUE(pasteboard.setString("hello again", Pasteboard::typeString));
  EXPECT_EQ(pasteboard.changeCount(), 1);
  EXPECT_EQ(pasteboard.types(), (Strings{"public.utf8-plain-text", "public.html"}));
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "hello again");

  // Another application copies: its content replaces ours.
  controlOf(pasteboard).copy({{"public.png", "\x89PNG"}, {"org.nspasteboard.TransientType", ""}});
  EXPECT_EQ(pasteboard.changeCount(), 2);
  EXPECT_EQ(pasteboard.types(), (Strings{"public.png", "org.nspasteboard.TransientType"}));
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), std::nullopt);
  EXPECT_EQ(pasteboard.stringForType("public.png"), "\x89PNG");

  controlOf(pasteboard).copyString("");
  EXPECT_EQ(pasteboard.changeCount(), 3);
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "");
  EXPECT_EQ(pasteboard.clearContents(), 4);
  EXPECT_TRUE(pasteboard.types().empty());
}

TEST(Pasteboard, RefusedReadingHidesTheDataButNotTheTypes) {
  Pasteboard pasteboard;
  controlOf(pasteboard).copyString("secret");
  controlOf(pasteboard).setReadingRefused(true);
  EXPECT_EQ(pasteboard.types(), (Strings{"public.utf8-plain-text"}));
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), std::nullopt);
  pasteboard.clearContents();
  EXPECT_TRUE(pasteboard.setString("mine", Pasteboard::typeString));
  EXPECT_EQ(controlOf(pasteboard).content(),
            (std::vector<Pasteboard::Representation>{{Pasteboard::typeString, "mine"}}));
  controlOf(pasteboard).setReadingRefused(false);
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "mine");
}

TEST(Pasteboard, TheReadHookRunsBeforeTheContentIsLookedAt) {
  Pasteboard pasteboard;
  controlOf(pasteboard).copyString("first");
  int reads = 0;
  controlOf(pasteboard).setOnRead([&] {
    if (++reads == 1) controlOf(pasteboard).copyString("second");
  });
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "second");
  EXPECT_EQ(pasteboard.changeCount(), 2);
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "second");
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace platform
