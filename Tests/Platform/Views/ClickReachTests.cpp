// The click check that the pane tests run over every picture of the app,
// shown on small trees with one fault each, and on what is no fault; and
// what it reads of the host, which must land clicks where the host does.

#include "Support/ClickReach.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace click_reach_tests {

using namespace platform::views;

namespace {

// A sidebar row: symbol, title and the room it runs on for, padded, on a
// background that draws nothing while the row is not selected.
View row(const std::string& title, bool wholeRow) {
  View label = HStack(VAlign::center, 8, {Image("gear"_symbol).frame({.width = 18}), Text(title), Spacer()})
                   .padding(EdgeInsets{6, 10, 6, 10});
  if (wholeRow) label = label.contentShape();
  return Button(label.background(RoundedRectangle(8).fill(Color::clear)), [] {}).buttonStyle(PlainButtonStyle{});
}

struct Case {
  const char* name;
  std::function<View()> build;
  // What each fault says, and how many there are; empty: none.
  std::string fault;
  std::size_t count = 1;
};

const Case cases[] = {
    // Faults.
    {"a padded row that draws nothing behind its label", [] { return row("Drawer", false).frame(200, 40); },
     "where nothing does"},
    {"the gap between a symbol and its title",
     [] {
       return Button(HStack(VAlign::center, 12, {Image("gear"_symbol), Text("Settings")}), [] {})
           .buttonStyle(PlainButtonStyle{});
     },
     "takes no clicks in"},
    // Each takes the clicks in the other's middle.
    {"a padded button over another button",
     [] {
       return ZStack({Button(Text("Under").frame(200, 60), [] {}),
                      Button(Text("Over").padding(12), [] {}).buttonStyle(PlainButtonStyle{})});
     },
     "where button /", 2},
    {"a view laid over part of a button",
     [] {
       return ZStack({Button("A wide button", [] {}), View(Color::red).frame(20, 10)});
     },
     "where shape /1"},
    {"every row of a list",
     [] {
       return VStack(HAlign::leading, 2, {row("One", false), row("Two", false), row("Three", false)}).frame(200, 120);
     },
     "where nothing does", 3},
    // No faults.
    {"a padded row with a content shape", [] { return row("Drawer", true).frame(200, 40); }, ""},
    {"a bordered button: its bezel fills its frame", [] { return Button("Save", [] {}); }, ""},
    {"a text link whose frame is its text", [] { return Button("Learn more", [] {}).buttonStyle(PlainButtonStyle{}); },
     ""},
    {"a layer over a button that lets clicks through",
     [] {
       return ZStack({Button("Under", [] {}).frame(200, 30), View(Color::black).opacity(0.1).allowsHitTesting(false)});
     },
     ""},
    {"a hidden row", [] { return row("Drawer", false).hidden(); }, ""},
    {"a row under a sheet, which takes every click",
     [] { return row("Drawer", false).frame(200, 40).sheet(true, Button("Done", [] {})); }, ""},
    {"the part of a button that a scroll view cuts away",
     [] {
       const View strip =
           VStack(HAlign::leading, 0, {View(Color::red).frame(200, 10), View(Color::clear).frame(200, 30)});
       return ScrollView(
                  VStack(HAlign::leading, 0,
                         {Button("Top", [] {}).frame(200, 30), Button(strip, [] {}).buttonStyle(PlainButtonStyle{})}))
           .frame(200, 40);
     },
     ""},
};

TEST(ClickReach, NamesEveryButtonWithHolesAndWhatTakesTheClicksThere) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewHost host({300, 200}, c.build);
    const auto faults = layout_checks::clickHoles(host);
    if (c.fault.empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    ASSERT_EQ(faults.size(), c.count) << ::testing::PrintToString(faults);
    for (const std::string& fault : faults) EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
}

// The check hit-tests from the placements as the host's clicks do: at every
// point of a small tree, the button a click reaches is the one the topmost
// view that takes clicks lies in.
TEST(ClickReach, PlacementsLandClicksWhereTheHostDoes) {
  std::vector<std::string> hits;
  auto tapped = [&hits](std::string name) { return [&hits, name] { hits.push_back(name); }; };
  ViewHost host({200, 150}, [&] {
    return VStack(
        HAlign::leading, 0,
        {Button(HStack({Text("glyphs"), Spacer()}).padding(6), tapped("glyphs")).buttonStyle(PlainButtonStyle{}),
         Button(HStack({Text("whole"), Spacer()}).padding(6).contentShape(), tapped("whole"))
             .buttonStyle(PlainButtonStyle{}),
         ZStack({Button("under", tapped("under")).frame(200, 24),
                 View(Color::black).frame(40, 10).opacity(0.1).allowsHitTesting(false)}),
         ScrollView(VStack(HAlign::leading, 0,
                           {Button("in view", tapped("in view")).frame(200, 20),
                            Button("cut", tapped("cut")).buttonStyle(PlainButtonStyle{}).frame(200, 30)}))
             .frame(200, 30),
         Text("plain text").onTapGesture(tapped("tap")), Spacer()});
  });
  const auto all = host.placements();
  auto predicted = [&all](Point p) -> std::string {
    for (std::size_t i = all.size(); i-- > 0;) {
      if (!all[i].takesClicks || !all[i].visibleFrame.contains(p)) continue;
      for (std::size_t at = i;; at = *all[at].parent) {
        if (all[at].node.role == Role::button) return all[at].node.text;
        if (!all[at].parent) return {};
      }
    }
    return {};
  };
  std::vector<std::string> expected;
  for (double y = 1; y < 150; y += 3) {
    for (double x = 1; x < 200; x += 7) {
      const std::string name = predicted({x, y});
      if (!name.empty()) expected.push_back(name == "plain text" ? "tap" : name);
      EXPECT_EQ(host.click({x, y}), !name.empty()) << x << ", " << y;
    }
  }
  EXPECT_EQ(hits, expected);
  for (const char* name : {"glyphs", "whole", "under", "in view", "cut", "tap"})
    EXPECT_NE(std::find(hits.begin(), hits.end(), name), hits.end()) << name << " was clicked somewhere";
}

}  // namespace

}  // namespace click_reach_tests
