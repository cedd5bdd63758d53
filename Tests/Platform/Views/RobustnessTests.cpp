// Random trees with hostile numbers (NaN, infinities, negative lengths, empty
// and huge texts) must lay out and draw without crashing or hanging, and one
// bad value must not blank the rest of the image.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

using namespace platform::views;

namespace {

// Builds a random view tree from a seeded mt19937, so a given seed yields the same tree on every
// run; every number it places in the tree comes from one fixed list that mixes ordinary values
// with NaN, infinities, negatives and huge magnitudes.
class TreeMaker {
 public:
  explicit TreeMaker(unsigned seed) : random_(seed) {}

  View make(int depth) {
    // Up to depth 3 any of the twelve kinds can be picked; deeper, only kinds 0 to 5, none of
    // which call make again, so the recursion stops at depth 4.
    const int kind = pick(depth > 3 ? 6 : 12);
    View v;
    switch (kind) {
      case 0: v = Text(text()); break;
      case 1: v = Image(SymbolName{pick(2) ? "star.fill" : "unknown.name"}); break;
      case 2: v = Spacer(number()); break;
      case 3: v = Divider(); break;
      case 4: v = RoundedRectangle(number()).fill(Color::red); break;
      case 5:
        // The one captured number serves as the ellipse origin, the line's end x, the stroke width
        // and the font size, so a single bad value reaches every drawing call.
        v = Canvas([n = number()](GraphicsContext& g, Size s) {
          g.fill(Path::ellipse({n, n, s.width, s.height}), Color::blue);
          g.stroke(Path().moveTo({0, 0}).lineTo({n, s.height}), Color::green, n);
          g.drawText("캔버스", {n, n}, Font::system(n));
        });
        break;
      case 6: v = VStack(HAlign::leading, number(), children(depth)); break;
      case 7: v = HStack(VAlign::bottom, number(), children(depth)); break;
      case 8: v = ZStack(children(depth)); break;
      case 9: v = ScrollView(make(depth + 1)); break;
      case 10:
        // Either 3 or a million rows, each a copy of one view built here; row height and spacing
        // are random numbers, and half the time the stack sits in a scroll view.
        v = LazyVStack(pick(2) ? 3 : 1000000, number(), number(), [row = make(depth + 1)](std::size_t) { return row; });
        if (pick(2)) v = ScrollView(v);
        break;
      default:
        // Reached only at depth 3 or less; the domain's two ends are random, so they may be equal,
        // reversed or NaN, and one point sits at 1e16.
        v = Chart({LineMark(number(), number()), LineMark(number(), number()), PointMark(number(), 1e16)},
                  ChartAxis{.domain = std::pair{number(), number()}});
    }
    // Zero to three modifiers, each wrapping the result of the one before.
    const int modifiers = pick(4);
    for (int i = 0; i < modifiers; ++i) v = modify(v);
    return v;
  }

 private:
  // Returns a value in 0 to n-1 inclusive; n must be at least 1, and every call here passes a
  // positive constant.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  double number() {
    static const double values[] = {0,        1,         7.5,  -3, 1e9, -1e9, std::numeric_limits<double>::quiet_NaN(),
                                    infinity, -infinity, 0.25, 120};
    return values[pick(static_cast<int>(std::size(values)))];
  }
  std::string text() {
    static const char* texts[] = {"",
                                  "a",
                                  "한국어 텍스트",
                                  "long text that wraps a few times in narrow columns",
                                  "\xF3\xB0\x80\x80",
                                  "line\nbreaks\n\n"};
    return texts[pick(static_cast<int>(std::size(texts)))];
  }
  std::vector<View> children(int depth) {
    std::vector<View> out;
    // Zero to three children, so an empty stack is one of the cases.
    for (int i = pick(4); i > 0; --i) out.push_back(make(depth + 1));
    return out;
  }
  View modify(const View& v) {
    switch (pick(10)) {
      case 0: return v.padding(number());
      case 1: return v.frame(number(), number());
      case 2:
        return v.frame({.minWidth = number(),
                        .maxWidth = number(),
                        .minHeight = number(),
                        .alignment = Alignment::bottomTrailing});
      case 3: return v.fixedSize();
      case 4: return v.layoutPriority(number());
      case 5: return v.opacity(number());
      case 6: return v.offset(number(), number());
      case 7: return v.background(Color::yellow).overlay(Capsule().strokeBorder(Color::pink, number()));
      // The line limit is 0, 1 or 2.
      case 8: return v.lineLimit(pick(3)).font(Font::system(number()));
      default: return v.clipShape(Circle());
    }
  }

  std::mt19937 random_;
};

}  // namespace

TEST(Robustness, RandomTreesWithHostileNumbersLayOutAndDraw) {
  // Each of 500 seeds gets its own tree and host; SCOPED_TRACE names the seed that fails.
  for (unsigned seed = 1; seed <= 500; ++seed) {
    SCOPED_TRACE(seed);
    TreeMaker maker(seed);
    const View tree = maker.make(0);
    ViewHost host({300, 200}, [&tree] { return tree; });
    (void)host.texts();
    // Odd seeds render at scale 1 and even ones at scale 2, so the 300-point window comes out 300
    // or 600 pixels wide.
    const auto image = host.render(seed % 2 ? 1 : 2);
    EXPECT_EQ(image.pixelWidth, seed % 2 ? 300 : 600);
  }
}

TEST(Robustness, OneBadValueDoesNotBlankTheRest) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is used as the stack spacing, as a canvas rect's x, and as a frame width and padding, next
  // to a red square that must still draw.
  const View tree = VStack(HAlign::center, nan,
                           {
                               Canvas([nan](GraphicsContext& g, Size) {
                                 g.fill(Path::rect({nan, 0, 10, 10}), Color::blue);
                               }).frame(20, 20),
                               Text("x").frame({.width = nan}).padding(nan),
                               View(Color::sRGB(1, 0, 0)).frame(40, 40).accessibilityIdentifier("red"),
                           });
  const auto image = renderOffscreen(tree, {100, 140}, ColorScheme::light);
  ASSERT_TRUE(image);
  // The same tree is laid out again in a host of the same size only to learn where the square
  // lands in the image.
  ViewHost host({100, 140}, [&tree] { return tree; });
  const Rect square = host.find(By::identifier("red"))->frame;
  // The pixel at the square's centre must be exactly opaque red.
  EXPECT_EQ(channelDistance(image->at({square.midX(), square.midY()}), RGBA{1, 0, 0, 1}), 0);
}

TEST(Robustness, StrayBytesInATextReadAsReplacementCharacters) {
  const std::string stray = "ab\xff\xfe cd";
  const std::string replaced = "ab\xEF\xBF\xBD\xEF\xBF\xBD cd";
  // Stderr is captured from before the host is built until after rendering, so a warning from
  // layout or drawing fails the test.
  testing::internal::CaptureStderr();
  ViewHost host({300, 100}, [&] {
    return VStack({Text(stray).accessibilityIdentifier("stray"), Text(replaced).accessibilityIdentifier("replaced")});
  });
  const Rect a = host.find(By::identifier("stray"))->frame, b = host.find(By::identifier("replaced"))->frame;
  const RenderedImage image = host.render();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Matching frames show that the stray bytes are measured as the already replaced text is.
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(image.unknownGlyphs, 0);
}
