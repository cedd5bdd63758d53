/*
 * Checks the layout engine by building small view trees in a ViewHost and comparing the frames of
 * found views with hand-worked numbers. The table cases go through frameIn, which pins the root to
 * the room's top-left so each expected Rect reads as an offset from 0, 0. The separate tests cover
 * text wrapping, line limits, truncation, how stacks share room with text, and the centring of
 * content smaller than the host. Views are found by accessibility identifier or by their text, so
 * each case tags the view it measures.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace platform::views {
// gtest finds this by argument-dependent lookup and prints a failing Rect as {x, y, width,
// height}.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace platform::views

namespace layout_tests {

using namespace platform::views;

namespace {

// The root sits at the top-left of the room so frames read as offsets.
Rect frameIn(Size room, const std::function<View()>& build, const std::string& identifier) {
  // The outer frame stretches without limit and aligns top-leading, so the built tree starts at 0,
  // 0 instead of being centred as in the last test.
  ViewHost host(room, [&build] {
    return build().frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading});
  });
  const auto node = host.find(By::identifier(identifier));
  // A missing view fails the case and yields an empty Rect rather than dereferencing a null
  // result.
  EXPECT_TRUE(node) << identifier;
  return node ? node->frame : Rect{};
}

View box(double w, double h, const char* id) { return View(Color::red).frame(w, h).accessibilityIdentifier(id); }
// Grows without limit in both directions, so it takes whatever room its parent offers.
View flexible(const char* id) {
  return View(Color::blue).frame({.maxWidth = infinity, .maxHeight = infinity}).accessibilityIdentifier(id);
}

struct LayoutCase {
  const char* name;
  Size room;
  std::function<View()> build;
  const char* identifier;
  Rect expected;
};

// Stacks here use a default spacing of 8: two flexible children in 208 points get (208 - 8) / 2 =
// 100 each, so b starts at 108.
const LayoutCase cases[] = {
    // Stacks share room by flexibility and priority.
    {"two flexible children split the room",
     {208, 50},
     [] {
       return HStack({flexible("a"), flexible("b")});
     },
     "b",
     {108, 0, 100, 50}},
    {"fixed child keeps its size, flexible takes the rest",
     {300, 50},
     [] {
       // The 50-point box and 8 points of spacing put rest at 58, leaving it 300 - 58 = 242.
       return HStack({box(50, 20, "fixed"), flexible("rest")});
     },
     "rest",
     {58, 0, 242, 50}},
    {"higher priority is served first",
     {208, 40},
     [] {
       // high, at priority 1, takes all 200 points left after the 8 of spacing, so low gets none
       // and high starts at 8.
       return HStack({flexible("low"), View(Color::green)
                                           .frame({.minWidth = 20, .maxWidth = infinity})
                                           .layoutPriority(1)
                                           .accessibilityIdentifier("high")});
     },
     "high",
     {8, 0, 200, 40}},
    {"lower priority keeps its minimum",
     {208, 40},
     [] {
       // low keeps its 30-point minimum even at the lower priority; high gets 208 - 30 - 8 = 170.
       return HStack({View(Color::blue).frame({.minWidth = 30, .maxWidth = infinity}).accessibilityIdentifier("low"),
                      flexible("high").layoutPriority(1)});
     },
     "low",
     {0, 0, 30, 40}},
    {"vertical stack with spacing",
     {100, 200},
     [] {
       // b sits below a at 30 + 12 = 42, and leading alignment keeps it at x 0.
       return VStack(HAlign::leading, 12, {box(40, 30, "a"), box(60, 30, "b")});
     },
     "b",
     {0, 42, 60, 30}},
    {"vertical stack aligns trailing",
     {100, 200},
     [] {
       // In a stack as wide as its widest child, 60, trailing alignment puts a at 60 - 40 = 20.
       return VStack(HAlign::trailing, 0, {box(40, 30, "a"), box(60, 30, "b")});
     },
     "a",
     {20, 0, 40, 30}},
    {"horizontal stack aligns bottom",
     {200, 100},
     [] {
       // The row is as tall as its tallest child, 30, so bottom alignment puts short at 30 - 10 =
       // 20.
       return HStack(VAlign::bottom, 0, {box(40, 10, "short"), box(40, 30, "tall")});
     },
     "short",
     {0, 20, 40, 10}},
    // Spacers.
    {"spacer pushes to the trailing edge",
     {300, 30},
     [] {
       // The spacer takes all free room, so b ends on the room's edge at 300 - 40 = 260.
       return HStack({box(40, 20, "a"), Spacer(), box(40, 20, "b")});
     },
     "b",
     {260, 0, 40, 20}},
    {"spacer keeps its minimum length when room is short",
     {100, 30},
     [] {
       // With no spacing, the spacer keeps its 30 and b its 20, leaving the text 100 - 30 - 20 =
       // 50; b lands at 80.
       return HStack(VAlign::center, 0,
                     {Text("A text much longer than the row").lineLimit(1), Spacer(30), box(20, 20, "b")});
     },
     "b",
     {80, 0, 20, 20}},
    {"vertical spacer",
     {50, 300},
     [] {
       // The vertical spacer pushes b to 300 - 20 = 280.
       return VStack({box(20, 20, "a"), Spacer(), box(20, 20, "b")});
     },
     "b",
     {0, 280, 20, 20}},
    // Frames.
    {"fixed frame ignores the proposal", {300, 300}, [] { return box(120, 40, "f"); }, "f", {0, 0, 120, 40}},
    {"max width infinity takes the proposal",
     {300, 300},
     [] { return Text("x").frame({.maxWidth = infinity}).accessibilityIdentifier("f"); },
     "f",
     {0, 0, 300, 16}},
    {"min width grows a small child",
     {300, 300},
     [] { return View(Color::red).frame(10, 10).frame({.minWidth = 80}).accessibilityIdentifier("f"); },
     "f",
     {0, 0, 80, 10}},
    {"max width caps a greedy child",
     {300, 300},
     [] { return View(Color::red).frame({.maxWidth = 120}).frame(200, 20).accessibilityIdentifier("f"); },
     "f",
     {0, 0, 200, 20}},
    {"max width caps a greedy child inside",
     {300, 300},
     [] { return VStack({View(Color::red).frame({.maxWidth = 120, .maxHeight = 20}).accessibilityIdentifier("f")}); },
     "f",
     {0, 0, 120, 20}},
    {"frame alignment places the child",
     {300, 300},
     [] { return box(20, 20, "child").frame({.width = 100, .height = 60, .alignment = Alignment::bottomTrailing}); },
     "child",
     {80, 40, 20, 20}},
    {"ideal width answers an ideal proposal",
     {300, 300},
     [] {
       // fixedSize(true, false) asks across for the ideal width, so the unlimited frame answers
       // with its idealWidth of 70 while the height stays 10.
       return View(Color::red)
           .frame({.idealWidth = 70, .maxWidth = infinity})
           .frame({.height = 10})
           .fixedSize(true, false)
           .accessibilityIdentifier("f");
     },
     "f",
     {0, 0, 70, 10}},
    // Padding, overlays, grids, dividers, scrolling.
    {"padding on some edges",
     {300, 300},
     [] { return box(20, 20, "inner").padding(Edges::leading | Edges::top, 10); },
     "inner",
     {10, 10, 20, 20}},
    {"background is sized to its content",
     {300, 300},
     [] { return box(30, 20, "content").background(flexible("bg")); },
     "bg",
     {0, 0, 30, 20}},
    {"overlay aligned to a corner",
     {300, 300},
     [] { return box(60, 40, "content").overlay(box(10, 10, "badge"), Alignment::topTrailing); },
     "badge",
     {50, 0, 10, 10}},
    {"zstack centres by default",
     {300, 300},
     [] {
       // Centring puts small at (60 - 20) / 2 = 20 and (40 - 10) / 2 = 15 inside big.
       return ZStack({box(60, 40, "big"), box(20, 10, "small")});
     },
     "small",
     {20, 15, 20, 10}},
    {"grid columns are as wide as their widest cell",
     {300, 300},
     [] {
       // Column 0 is as wide as its widest cell, c at 50; with 4 between columns, b starts at 54.
       return Grid({GridRow({box(30, 10, "a"), box(10, 10, "b")}), GridRow({box(50, 10, "c"), box(20, 10, "d")})},
                   Alignment::leading, 4, 2);
     },
     "b",
     {54, 0, 10, 10}},
    {"equal columns share the offered width",
     {208, 300},
     [] {
       // Two equal columns share 208 - 8 = 200, 100 each, so b starts at 100 + 8 = 108.
       return FlexibleGrid(2, 10, {box(30, 10, "a"), box(10, 10, "b"), box(50, 10, "c")}, Alignment::leading, 8, 2);
     },
     "b",
     {108, 0, 10, 10}},
    {"cells flow into the next row",
     {208, 300},
     [] {
       // Row 0 is as tall as b, 20; with 2 between rows, c starts at 22.
       return FlexibleGrid(2, 10, {box(30, 10, "a"), box(10, 20, "b"), box(50, 10, "c")}, Alignment::leading, 8, 2);
     },
     "c",
     {0, 22, 50, 10}},
    {"equal columns keep their minimum width",
     {300, 300},
     [] {
       // In 100 points, equal columns would get (100 - 8) / 2 = 46, below their minimum of 80, so
       // they stay 80 and b starts at 88.
       return FlexibleGrid(2, 80, {box(30, 10, "a"), box(10, 10, "b")}, Alignment::leading, 8, 2)
           .frame({.width = 100, .alignment = Alignment::leading});
     },
     "b",
     {88, 0, 10, 10}},
    {"a flexible cell fills its column",
     {208, 300},
     [] {
       // The cell with unlimited width takes its whole 100-point column, starting at 108.
       return FlexibleGrid(
           2, 10,
           {box(30, 10, "a"),
            View(Color::blue).frame({.maxWidth = infinity}).frame({.height = 10}).accessibilityIdentifier("wide")},
           Alignment::leading, 8, 2);
     },
     "wide",
     {108, 0, 100, 10}},
    {"offered no width, equal columns take the widest cell",
     {300, 300},
     [] {
       // Offered no width by fixedSize, every column is as wide as the widest cell, 60, so d,
       // second column of the second row, lands at 60 + 8 = 68 and 10 + 2 = 12.
       return FlexibleGrid(2, 10, {box(30, 10, "a"), box(60, 10, "b"), box(5, 10, "c"), box(5, 10, "d")},
                           Alignment::leading, 8, 2)
           .fixedSize();
     },
     "d",
     {68, 12, 5, 10}},
    {"divider spans a vertical stack",
     {200, 100},
     [] {
       // In a vertical stack the divider runs across the full 120 width, 1 point tall, below a at
       // 10.
       return VStack(HAlign::leading, 0, {box(50, 10, "a"), Divider().accessibilityIdentifier("d")})
           .frame({.width = 120});
     },
     "d",
     {0, 10, 120, 1}},
    {"divider stands in a horizontal stack",
     {200, 100},
     [] {
       // In a horizontal stack the divider is 1 point wide and as tall as the 100 offered, beside
       // a at 50.
       return HStack(VAlign::center, 0, {box(50, 30, "a"), Divider().accessibilityIdentifier("d")});
     },
     "d",
     {50, 0, 1, 100}},
    {"scroll view takes the offered room",
     {200, 100},
     [] { return ScrollView(VStack({box(50, 300, "long")})).accessibilityIdentifier("s"); },
     "s",
     {0, 0, 200, 100}},
    {"narrow content sits across the middle of a scroll view",
     {200, 100},
     [] { return ScrollView(VStack({box(50, 300, "long")})); },
     "long",
     {75, 0, 50, 300}},
    {"scroll view asked for its ideal size is as large as its content",
     {200, 400},
     [] { return ScrollView(box(50, 300, "long")).fixedSize().accessibilityIdentifier("s"); },
     "s",
     {0, 0, 50, 300}},
    {"hidden views keep their room",
     {200, 100},
     [] {
       // The hidden box still takes its 50 points, so next starts at 50 and is centred against the
       // 30-tall box at (30 - 20) / 2 = 5.
       return HStack(VAlign::center, 0, {box(50, 30, "gone").hidden(), box(20, 20, "next")});
     },
     "next",
     {50, 5, 20, 20}},
    {"offset moves without changing layout",
     {200, 100},
     [] {
       // The found frame carries the 5, 7 offset from where a was laid out at 0, 0.
       return HStack(VAlign::top, 0, {box(50, 30, "a").offset(5, 7), box(20, 20, "b")});
     },
     "a",
     {5, 7, 50, 30}},
};

}  // namespace

// Each case builds its own host through frameIn; SCOPED_TRACE names the case that fails.
TEST(Layout, CasesOfTheProposalModel) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frameIn(c.room, c.build, c.identifier), c.expected);
  }
}

TEST(Layout, TextWrapsToTheProposedWidth) {
  const std::string paragraph = "The quick brown fox jumps over the lazy dog and keeps running far away";
  // fixedSize in a 2000-wide host gives the one-line natural width and height, the yardstick for
  // the checks below.
  ViewHost natural({2000, 200}, [&] { return Text(paragraph).fixedSize(); });
  const Rect one = natural.find(By::text(paragraph))->frame;

  ViewHost wrapped({150, 400}, [&] { return Text(paragraph); });
  const Rect many = wrapped.find(By::text(paragraph))->frame;
  EXPECT_LE(many.width, 150);
  // Kept to 150 points, the paragraph needs at least three lines.
  EXPECT_GE(many.height, one.height * 3);

  // A line limit cuts the text to its lines and ends it with an ellipsis.
  ViewHost limited({150, 400}, [&] { return Text(paragraph).lineLimit(2); });
  // Two lines measure twice the one-line height, give or take 2 points.
  EXPECT_NEAR(limited.find(By::text(paragraph))->frame.height, one.height * 2, 2);

  // Short of height, the text keeps the lines that fit.
  ViewHost cramped({150, 400}, [&] { return Text(paragraph).frame({.maxHeight = one.height * 2.5}); });
  // A maximum of 2.5 line heights holds only 2 whole lines.
  EXPECT_NEAR(cramped.find(By::text(paragraph))->frame.height, one.height * 2, 2);

  // Fixed size keeps the ideal width even when less is offered.
  ViewHost fixed({150, 400}, [&] { return Text(paragraph).fixedSize(); });
  EXPECT_EQ(fixed.find(By::text(paragraph))->frame.width, one.width);
}

TEST(Layout, LineLimitsCountLinesOfEachFontsOwnHeight) {
  // Fonts whose sizes and weights differ keep line heights of their own,
  // whatever was measured before them.
  ViewHost host({800, 400}, [] {
    // Each text is cut to the first of its two lines, so each height lies between one and two
    // times its own point size.
    return VStack({Text("Thin\nsecond").font(Font::system(13, FontWeight::thin)).lineLimit(1).fixedSize(),
                   Text("Large\nsecond").font(Font::system(77, FontWeight::ultraLight)).lineLimit(1).fixedSize()});
  });
  const double thin = host.find(By::text("Thin\nsecond"))->frame.height;
  const double large = host.find(By::text("Large\nsecond"))->frame.height;
  EXPECT_GT(thin, 13);
  EXPECT_LT(thin, 2 * 13);
  EXPECT_GT(large, 77);
  EXPECT_LT(large, 2 * 77);
}

TEST(Layout, ALineLimitWithoutAWidthKeepsItsLinesWhole) {
  // A line of Hangul and Latin is taller than a Latin one; cut to its first
  // line, such a text keeps all of that line's glyphs.
  const std::string mixed = "오른쪽 Option";
  ViewHost host({800, 400}, [&mixed] {
    // The first text is one natural line; the second, cut to its first line, must come out exactly
    // as tall.
    return VStack({Text(mixed).fixedSize(), Text(mixed + "\nsecond").lineLimit(1).fixedSize()});
  });
  const double oneLine = host.find(By::text(mixed))->frame.height;
  EXPECT_EQ(host.find(By::text(mixed + "\nsecond"))->frame.height, oneLine);
}

TEST(Layout, ATextThatFitsItsFrameIsDrawnWithAllItsInk) {
  // A slanted "f" leans past the end of its line: the frame holds the line,
  // the drawing keeps the glyph whole.
  ViewHost host({200, 80}, [] { return Text("Half").font(Font::system(40).italicized()); });
  const Rect text = host.find(By::text("Half"))->frame;
  const RenderedImage image = host.render(2);
  // The ground colour is sampled near the corner, away from the text.
  const RGBA ground = image.at({1, 1});
  int inked = 0;
  // Walks in half-point steps from just past the frame's right edge to 8 points beyond it, along
  // the frame's height, counting samples that differ from the ground.
  for (double x = text.maxX() + 0.5; x < text.maxX() + 8; x += 0.5)
    for (double y = text.y; y < text.maxY(); y += 0.5)
      if (image.at({x, y}) != ground) ++inked;
  EXPECT_GT(inked, 0);
}

TEST(Layout, AStackOutgrowsItsProposalOnlyWhenItsMinimumsDo) {
  // The text is the less flexible and is served first, but leaves the box
  // its minimum: both fit the 200 points offered.
  ViewHost host({200, 40}, [] {
    return HStack(VAlign::center, 0,
                  {Text("A text much longer than the row").lineLimit(1).accessibilityIdentifier("text"),
                   View(Color::blue).frame({.minWidth = 130, .maxWidth = 600}).accessibilityIdentifier("box")});
  });
  // The box keeps its 130 minimum, the text gets at most 200 - 130 = 70 with no spacing, and the
  // row stays within the 200 offered.
  EXPECT_EQ(host.find(By::identifier("box"))->frame.width, 130);
  EXPECT_LE(host.find(By::identifier("text"))->frame.width, 70);
  EXPECT_EQ(host.contentSize().width, 200);
}

TEST(Layout, TruncationModesCutWhereAsked) {
  const std::string path = "/Users/someone/Documents/Projects/Pommelbox/Sources/Platform/Views/ViewHost.cpp";
  // In each mode the cut path renders with no unknown glyphs.
  for (auto mode : {TruncationMode::head, TruncationMode::middle, TruncationMode::tail}) {
    const auto image =
        renderOffscreen(Text(path).lineLimit(1).truncationMode(mode).frame(150, 20), {150, 20}, ColorScheme::light);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->unknownGlyphs, 0);
  }
  // The cut text keeps to its width in every mode.
  ViewHost host({150, 40}, [&path] { return Text(path).lineLimit(1).truncationMode(TruncationMode::head); });
  EXPECT_LE(host.find(By::text(path))->frame.width, 150);
}

TEST(Layout, TruncatedTextGivesWayToItsNeighbours) {
  // Two texts too wide for the row: the lower priority one is cut first.
  ViewHost host({200, 40}, [] {
    // Keep me, at priority 1, is served first and keeps its natural width; the title is cut to
    // less than 200 - 8 = 192.
    return HStack({Text("A title that is much too long for the row").lineLimit(1),
                   Text("Keep me").lineLimit(1).layoutPriority(1)});
  });
  ViewHost alone({400, 40}, [] { return Text("Keep me"); });
  EXPECT_EQ(host.find(By::text("Keep me"))->frame.width, alone.find(By::text("Keep me"))->frame.width);
  EXPECT_LT(host.find(By::text("A title that is much too long for the row"))->frame.width, 200 - 8);
}

TEST(Layout, TextBesideASpacerKeepsItsFullWidth) {
  // The usual settings row: title, flexible space, control.
  ViewHost alone({400, 40}, [] { return Text("A fairly long title here"); });
  const double natural = alone.find(By::text("A fairly long title here"))->frame.width;
  // The room is the text's natural width plus the 32-point control, two default gaps and 20 more,
  // so the spacer gets exactly those 20 while the text keeps its full width.
  const double room = natural + 32 + 2 * defaultSpacing + 20;
  ViewHost row({room, 40}, [] {
    return HStack(
        {Text("A fairly long title here"), Spacer().accessibilityIdentifier("space"), View(Color::red).frame(32, 18)});
  });
  EXPECT_EQ(row.find(By::text("A fairly long title here"))->frame.width, natural);
  EXPECT_EQ(row.find(By::identifier("space"))->frame.width, 20);
}

TEST(Layout, ContentSmallerThanTheHostIsCentred) {
  // Without frameIn's wrapper, a 40 by 20 view in a 200 by 100 host sits at (200 - 40) / 2 = 80
  // and (100 - 20) / 2 = 40, and contentSize is the view's own size.
  ViewHost host({200, 100}, [] { return View(Color::red).frame(40, 20).accessibilityIdentifier("r"); });
  EXPECT_EQ(host.find(By::identifier("r"))->frame, (Rect{80, 40, 40, 20}));
  EXPECT_EQ(host.contentSize(), (Size{40, 20}));
}

}  // namespace layout_tests
