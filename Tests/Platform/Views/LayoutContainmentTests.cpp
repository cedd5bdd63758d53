// The layout check that the pane tests run over every picture of the app,
// shown on small trees with one fault each, and on what is no fault.

#include "Support/LayoutContainment.h"

#include <gtest/gtest.h>

#include <functional>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace layout_containment_tests {

using namespace platform::views;

namespace {

// A solid view of a fixed size, used as the thing that overflows or fits.
View box(double w, double h) { return View(Color::red).frame(w, h); }
// Wraps content in a faintly filled rounded rectangle; a filled background is what makes a
// placement a box, as the second test shows (the card is a box, the clear-backed text is not).
View card(View content) { return content.background(RoundedRectangle(12).fill(Color::primary.opacity(0.05))); }
const std::string longText = "A sentence far too long for the room it is given";

struct Case {
  const char* name;
  Size room;
  std::function<View()> build;
  // What each fault says, and how many there are; empty: none.
  std::string fault;
  // How many faults are expected, each containing fault; unused when fault is empty.
  std::size_t count = 1;
};

const Case cases[] = {
    // Faults.
    {"a row wider than its card",
     {400, 100},
     [] {
       // The 400-point row sits in a 300 by 40 frame centred in the 400 by 100 room, so the frame
       // spans x 50...350, y 30...70; each 200-point box crosses one side of it, giving two
       // faults.
       return card(HStack(VAlign::center, 0, {box(200, 20), box(200, 20)}).frame(300, 40));
     },
     "leaves x 50...350, y 30...70 of box",
     2},
    // The card leaves, not each view on it.
    {"a card wider than its scroll view",
     {300, 200},
     [] { return ScrollView(card(box(400, 50))); },
     "leaves x 0...300"},
    {"a view past the window's edge",
     {300, 100},
     [] { return box(400, 20); },
     "leaves x 0...300, y 0...100 of the window"},
    {"a view outside its clip shape",
     {300, 300},
     [] { return box(200, 200).frame(100, 100).clipShape(Circle()); },
     "of clip"},
    {"a text whose lines are cut off",
     {300, 100},
     [] { return Text("first\nsecond").lineLimit(1).fixedSize(); },
     "is cut without an ellipsis"},
    {"a text too narrow for its ellipsis",
     {300, 100},
     [] { return Text(longText).lineLimit(1).frame({.width = 3}); },
     "loses its ellipsis"},
    // No faults.
    {"content scrolled past the bottom of its scroll view",
     {300, 100},
     [] {
       // Content past the end of a scroll view along its scroll axis is what scrolling is for, so
       // two 80-point boxes in 100 points of room are no fault.
       return ScrollView(card(VStack({box(200, 80), box(200, 80)})));
     },
     ""},
    {"a text that ends in an ellipsis",
     {300, 100},
     [] { return Text(longText).lineLimit(1).frame({.width = 80}); },
     ""},
    {"a hidden text that would be cut",
     {300, 100},
     [] { return Text("first\nsecond").lineLimit(1).fixedSize().hidden(); },
     ""},
    {"padding that reaches past its box around what shows inside it",
     {300, 100},
     [] { return card(box(100, 20).padding(30).frame(100, 40)); },
     ""},
    {"a clear background draws no box",
     {400, 100},
     [] {
       // This is the same overflowing row as the first case, but its clear background draws
       // nothing, so there is no box for it to leave.
       return HStack(VAlign::center, 0, {box(200, 20), box(200, 20)}).frame(300, 40).background(Color::clear);
     },
     ""},
};

TEST(LayoutContainment, NamesWhatShowsOutsideItsBoundsAndEveryCutText) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewHost host(c.room, c.build);
    // The check reads only the host's placements, as the second test spells out.
    const auto faults = layout_checks::containmentFaults(host);
    if (c.fault.empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    // Every fault must contain the same text, so in the first case both boxes are named against
    // the same card.
    ASSERT_EQ(faults.size(), c.count) << ::testing::PrintToString(faults);
    for (const std::string& fault : faults) EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
}

// What the check reads: the host's placements.
TEST(LayoutContainment, PlacementsTellClipsBoxesAndTruncation) {
  // One tree with a scroll view at the root, a card holding a cut text, and a plain text on a
  // clear background.
  ViewHost host({300, 200}, [] {
    return ScrollView(VStack({
        card(Text(longText).lineLimit(1).frame({.width = 80})).accessibilityIdentifier("card"),
        Text("short").background(Color::clear).accessibilityIdentifier("plain"),
    }));
  });
  const auto all = host.placements();
  ASSERT_FALSE(all.empty());
  // The first placement is the root, the scroll view: it scrolls vertically, clips, and has no
  // parent.
  EXPECT_EQ(all.front().scrollAxis, Axis::vertical);
  EXPECT_TRUE(all.front().clips);
  EXPECT_FALSE(all.front().parent);
  // Returns the first matching placement; on no match it records a failure and returns a default
  // Placement, so the checks after it fail rather than dereference end().
  auto find = [&all](const std::function<bool(const Placement&)>& match) {
    const auto it = std::find_if(all.begin(), all.end(), match);
    EXPECT_NE(it, all.end());
    return it == all.end() ? Placement{} : *it;
  };
  // The long text, limited to one line in 80 points, is cut within its frame: truncated, yet not
  // overflowing it.
  const Placement truncated = find([](const Placement& p) { return p.node.text == longText; });
  EXPECT_TRUE(truncated.isTruncated);
  EXPECT_FALSE(truncated.overflowsFrame);
  EXPECT_LE(truncated.node.frame.width, 80);
  EXPECT_TRUE(find([](const Placement& p) { return p.node.identifier == "card"; }).isBox);
  EXPECT_FALSE(find([](const Placement& p) { return p.node.identifier == "plain"; }).isBox);
  const Placement whole = find([](const Placement& p) { return p.node.text == "short"; });
  EXPECT_FALSE(whole.isTruncated || whole.overflowsFrame);
  // A parent is an index into the same list, and each is smaller than its child's, so the list
  // reads from the outside in.
  for (std::size_t i = 1; i < all.size(); ++i) {
    ASSERT_TRUE(all[i].parent) << all[i].node.path;
    EXPECT_LT(*all[i].parent, i) << "the view around comes first";
  }
}

}  // namespace

}  // namespace layout_containment_tests
