/*
 * Checks two Menu rules: systemSymbolImage gives a symbol name only for names it knows, and
 * MenuItem equality compares targets by which object they are and images by their symbol name, so
 * a copy stays equal until either of these changes.
 */
#include "Platform/AppKit/Menu.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

class Target final : public MenuTarget {
 public:
  // Ignores every action; only which object it is matters for equality.
  void performAction(const std::string&, const MenuItem&) override {}
};

TEST(Menu, ASymbolImageNeedsADrawing) {
  EXPECT_EQ(systemSymbolImage("terminal"), views::SymbolName{"terminal"});
  EXPECT_EQ(systemSymbolImage("doc.on.doc"), views::SymbolName{"doc.on.doc"});
  EXPECT_EQ(systemSymbolImage("no.such.symbol"), std::nullopt);
  EXPECT_EQ(systemSymbolImage(""), std::nullopt);
}

TEST(Menu, ItemsCompareTargetsByObjectAndImagesByName) {
  const auto one = std::make_shared<Target>();
  const auto other = std::make_shared<Target>();
  const MenuItem item{
      .title = "Copy Path", .action = "copyPath:", .target = one, .image = systemSymbolImage("doc.on.doc")};
  MenuItem same = item;
  EXPECT_EQ(item, same);
  same.target = other;
  EXPECT_NE(item, same);
  same.target.reset();
  EXPECT_NE(item, same) << "an item without a target is another item";
  same = item;
  same.image.reset();
  EXPECT_NE(item, same);
}

}  // namespace
}  // namespace platform
