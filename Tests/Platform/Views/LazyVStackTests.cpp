// A lazy stack in a scroll view, through the host: which rows a rebuild
// builds, where they sit, and what scrolling (by the wheel, to a chosen row,
// or because the rows changed) does to them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

using namespace platform::views;

namespace {

constexpr double rowHeight = 20;
constexpr double spacing = 4;
constexpr double pitch = rowHeight + spacing;

class LazyVStackTest : public ::testing::Test {
 protected:
  // Rows "Row i" with identity "i" in a list that fills a 100-point-tall
  // window below a bar `bar` points tall, under a header of `header` points
  // in the list when there is one.
  std::size_t count = 1000;
  double bar = 0;
  double header = 0;
  std::optional<std::string> target;
  std::vector<std::size_t> taps;
  ViewHost host{
      {200, 100}, [this] {
        View rows = LazyVStack(
                        count, rowHeight, spacing,
                        [this](std::size_t i) {
                          return Text("Row " + std::to_string(i))
                              .onTapGesture([this, i] { taps.push_back(i); })
                              .accessibilityIdentifier("row" + std::to_string(i));
                        },
                        [](std::size_t i) { return std::to_string(i); })
                        .accessibilityIdentifier("rows");
        View content = header > 0 ? VStack(HAlign::leading, 0, {Text("Header").frame(200, header), rows}) : rows;
        return VStack(HAlign::leading, 0,
                      {View(Color::clear).frame(200, bar),
                       ScrollView(content).scrolledTo(target).accessibilityIdentifier("list")});
      }};

  Rect list() { return host.find(By::identifier("list"))->frame; }
  std::optional<Rect> row(std::size_t i) {
    const auto node = host.find(By::identifier("row" + std::to_string(i)));
    return node ? std::optional(node->frame) : std::nullopt;
  }
  // The rows in the tree, in order.
  std::vector<std::size_t> built() {
    std::vector<std::size_t> out;
    for (const Node& n : host.findAll(By::role(Role::text)))
      if (n.text.starts_with("Row ")) out.push_back(std::stoul(n.text.substr(4)));
    return out;
  }
  // Every row the list shows was built, where its index puts it, and only a
  // few rows beyond them were (a margin, and after the rows moved in the
  // content, what the rebuild took from where they were).
  void expectRowsInViewBuilt() {
    const Rect view = list();
    const Rect stack = host.find(By::identifier("rows"))->frame;
    const std::vector<std::size_t> rows = built();
    ASSERT_FALSE(rows.empty());
    for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k], rows[k - 1] + 1) << "a run of rows";
    for (const std::size_t i : rows) {
      const Rect r = *row(i);
      EXPECT_EQ(r.y, stack.y + static_cast<double>(i) * pitch) << i;
      EXPECT_EQ(r.height, rowHeight) << i;
      EXPECT_EQ(r.width, view.width) << i;
    }
    // The first and last rows that reach into the view.
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor((view.y - stack.y - rowHeight) / pitch) + 1));
    const auto last = std::min(count - 1, static_cast<std::size_t>(std::ceil((view.maxY() - stack.y) / pitch)) - 1);
    EXPECT_LE(rows.front(), first);
    EXPECT_GE(rows.back(), last);
    EXPECT_LE(first - rows.front(), 5u) << "rows built far above the view";
    EXPECT_LE(rows.back() - last, 5u) << "rows built far below the view";
  }
};

TEST_F(LazyVStackTest, BuildsOnlyTheRowsInViewInAStackAsTallAsAllItsRows) {
  const struct {
    std::size_t count;
    double header;
  } cases[] = {{1000, 0}, {1000, 50}, {3, 0}, {1, 0}};
  for (const auto& c : cases) {
    count = c.count;
    header = c.header;
    host.rebuild();
    SCOPED_TRACE(testing::Message() << c.count << " rows under " << c.header);
    const double n = static_cast<double>(c.count);
    EXPECT_EQ(host.find(By::identifier("rows"))->frame.height, n * rowHeight + (n - 1) * spacing);
    expectRowsInViewBuilt();
  }
}

TEST_F(LazyVStackTest, ScrollingBuildsTheRowsItBringsIntoView) {
  const Rect view = list();
  ASSERT_TRUE(host.scroll(By::identifier("list"), 500 * pitch + 10));
  EXPECT_EQ(row(500)->y, view.y - 10);
  EXPECT_FALSE(row(0)) << "scrolled out of view, no longer built";
  expectRowsInViewBuilt();
  // The rows brought in take clicks as any view does.
  const Rect shown = *row(502);
  ASSERT_TRUE(host.click({shown.x + 2, shown.y + 5}));
  EXPECT_EQ(taps, std::vector<std::size_t>{502});

  ASSERT_TRUE(host.scroll(By::text("Row 502"), 1e9)) << "from a row, the scroll view around it";
  EXPECT_EQ(row(count - 1)->maxY(), view.maxY()) << "no further than the last row";
  expectRowsInViewBuilt();
  EXPECT_FALSE(host.scroll(By::identifier("list"), 10)) << "at the end already";
  ASSERT_TRUE(host.scroll(By::identifier("list"), -1e9));
  EXPECT_EQ(row(0)->y, view.y);
}

TEST_F(LazyVStackTest, AListGrownWithinItsWindowBuildsTheRowsItNowShows) {
  bar = 60;
  host.rebuild();
  ASSERT_TRUE(host.scroll(By::identifier("list"), 300 * pitch));
  expectRowsInViewBuilt();
  bar = 0;  // the list, not the window, is taller: it shows more rows than it did
  host.rebuild();
  EXPECT_EQ(list().height, 100);
  expectRowsInViewBuilt();
}

TEST_F(LazyVStackTest, ScrolledToARowNotBuiltYetShowsItByTheLeastScrolling) {
  // The list under a header as well: the rows' place in the content is
  // known only once laid out.
  for (const double above : {0.0, 50.0}) {
    SCOPED_TRACE(above);
    header = above;
    target.reset();
    host.scroll(By::identifier("list"), -1e9);
    const Rect view = list();
    const struct {
      std::string target;
      std::size_t row;
      bool atBottom;  // comes in at the bottom edge, else at the top
    } steps[] = {{"900", 900, true}, {"880", 880, false}, {"882", 880, false}, {"3", 3, false}, {"999", 999, true}};
    for (const auto& step : steps) {
      target = step.target;
      host.rebuild();
      SCOPED_TRACE(step.target);
      const auto shown = row(step.row);
      ASSERT_TRUE(shown);
      if (step.atBottom)
        EXPECT_EQ(shown->maxY(), view.maxY());
      else
        EXPECT_EQ(shown->y, view.y);
      expectRowsInViewBuilt();
    }
  }
}

TEST_F(LazyVStackTest, AWheelScrollHoldsUntilTheTargetChanges) {
  target = "0";
  host.rebuild();
  const Rect view = list();
  ASSERT_TRUE(host.scroll(By::identifier("list"), 300 * pitch));
  for (const std::size_t rows : {count, count + 1}) {
    count = rows;  // redrawn for something else, once with a row more
    host.rebuild();
    ASSERT_TRUE(row(300));
    EXPECT_EQ(row(300)->y, view.y);
    EXPECT_FALSE(row(0)) << "the target's row, not brought back";
    expectRowsInViewBuilt();
  }
  target = "2";
  host.rebuild();
  ASSERT_TRUE(row(2));
  EXPECT_EQ(row(2)->y, view.y);
  expectRowsInViewBuilt();
}

TEST_F(LazyVStackTest, FewerRowsKeepTheOffsetWithinThemAndNoRowsBuildNothing) {
  const Rect view = list();
  ASSERT_TRUE(host.scroll(By::identifier("list"), 1e9));
  count = 10;  // the list was at row 995: now as far down as ten rows go
  host.rebuild();
  EXPECT_EQ(row(9)->maxY(), view.maxY());
  expectRowsInViewBuilt();
  count = 3;  // shorter than the view: at the top
  host.rebuild();
  EXPECT_EQ(row(0)->y, view.y);
  EXPECT_EQ(built(), (std::vector<std::size_t>{0, 1, 2}));

  count = 0;
  target = "5";
  host.rebuild();
  EXPECT_TRUE(built().empty());
  EXPECT_EQ(host.find(By::identifier("rows"))->frame.height, 0);
  EXPECT_FALSE(host.scroll(By::identifier("list"), 50));
  count = 1000;
  host.rebuild();
  EXPECT_EQ(row(5)->maxY(), view.maxY()) << "scrolled to the row once it is there";
}

}  // namespace
