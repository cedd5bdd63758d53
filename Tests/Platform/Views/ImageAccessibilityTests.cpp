// The accessibility check that the pane tests run over every picture of the
// app: which images would be read out by their names.

#include "Support/ImageAccessibility.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Platform/Views/Bitmap.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace image_accessibility_tests {

using namespace platform::views;

namespace {

// Builds a 2 by 2 bitmap filled with one colour, so a bitmap image needs no file; the 4 pixels
// match width times height.
std::shared_ptr<const Bitmap> icon() {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->pixelWidth = 2;
  bitmap->pixelHeight = 2;
  bitmap->pixels.assign(4, 0xff336699);
  return bitmap;
}

// One tree to check: build makes the root view, and fault is text that the single expected fault
// must contain, or empty when the tree should pass.
struct Case {
  const char* name;
  std::function<View()> build;
  std::string fault;  // what the one fault names; empty: none
};

// The cases that should fail come first; each yields exactly one fault, named by its symbol's name
// or, for the bitmap, by "image ".
const Case cases[] = {
    // Faults.
    {"a symbol on its own", [] { return Image("gear"_symbol); }, "\"gear\" {"},
    {"a bitmap on its own", [] { return Image(icon()).resizable().frame(32, 32); }, "image "},
    {"a symbol beside a title in a button",
     [] {
       return Button(HStack({Image("trash"_symbol), Text("Remove")}), [] {});
     },
     "\"trash\""},
    {"an icon-only button without a label", [] { return Button(Image("trash"_symbol), [] {}); }, "\"trash\""},
    // No faults.
    {"a symbol hidden from accessibility", [] { return Image("gear"_symbol).accessibilityHidden(); }, ""},
    {"a symbol inside a row hidden from accessibility",
     [] {
       return HStack({Image("gear"_symbol), Text("Settings")}).accessibilityHidden();
     },
     ""},
    {"a symbol with a label of its own",
     [] { return Image("exclamationmark.triangle.fill"_symbol).accessibilityLabel("Warning"); }, ""},
    {"an icon-only button whose label says what it does",
     [] { return Button(Image("trash"_symbol), [] {}).accessibilityLabel("Remove"); }, ""},
    {"a hidden symbol", [] { return Image("gear"_symbol).hidden(); }, ""},
    {"a label: read as its title", [] { return Label("Privacy", "lock.shield"_symbol); }, ""},
};

TEST(ImageAccessibility, NamesEveryImageReadWithoutALabel) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh 300 by 200 host, so nothing carries over from one case to the next.
    ViewHost host({300, 200}, c.build);
    const auto faults = layout_checks::unlabelledImages(host);
    if (c.fault.empty()) {
      // gtest evaluates the streamed message only when the expectation fails, so front() is read
      // only when faults is not empty.
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    // A wrong count returns from the whole test and skips later cases; it also keeps front() from
    // being read on an empty list.
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults.front().find(c.fault), std::string::npos) << faults.front();
  }
}

}  // namespace

}  // namespace image_accessibility_tests
