/*
 * Checks the layout rules of the shared pane views and the input-source suggestion logic. Each
 * ViewHost builds a view tree from its closure at the given size, and the tests look nodes up by
 * text, role or identifier to check their fonts, frames, focus and accessibility flags.
 * PaneContainer is checked for its title inset, its spacing with and without a subtitle, and
 * whether it scrolls. ToolPaneScaffold and FeatureCard are checked for card spacing and the card's
 * header layout. SourceSuggester is driven by a table of source lists.
 */
#include "PommelboxUI/Shared/PaneContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Shared/ToolPaneScaffold.h"
#include "PommelboxUI/Switching/SourceSuggester.h"

namespace pommelbox::pane_container_tests {
namespace {

using namespace platform::views;

TEST(PaneContainer, HeaderContentAndInsets) {
  // Runs once without a subtitle and once with one. The body always sits 20 points below whichever
  // header line is last.
  for (const bool withSubtitle : {false, true}) {
    ViewHost host({500, 400}, [&] {
      return PaneContainer("Title", withSubtitle ? std::optional<std::string>("Subtitle") : std::nullopt, false,
                           {Text("Body")});
    });
    const Node title = *host.find(By::text("Title"));
    EXPECT_EQ(title.font->size, 22);
    EXPECT_EQ(title.font->weight, FontWeight::bold);
    EXPECT_EQ(title.frame.x, 28);
    EXPECT_EQ(title.frame.y, 28);
    const double headerBottom = withSubtitle ? host.find(By::text("Subtitle"))->frame.maxY() : title.frame.maxY();
    EXPECT_EQ(host.find(By::text("Body"))->frame.y, headerBottom + 20);
    EXPECT_EQ(host.find(By::text("Subtitle")).has_value(), withSubtitle);
    // With the scroll flag false, no scroll view is added.
    EXPECT_FALSE(host.find(By::role(Role::scrollView)));
  }
}

TEST(PaneContainer, ScrollsWhenAsked) {
  ViewHost host({500, 300}, [] {
    std::vector<View> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(Text("Row " + std::to_string(i)));
    // Forty rows in a 300-point host overflow the pane. The title still lands at 28, so the scroll
    // view does not shift the header inset.
    return PaneContainer("Title", std::nullopt, true, {VStack(HAlign::leading, 4, rows)});
  });
  EXPECT_TRUE(host.find(By::role(Role::scrollView)));
  EXPECT_EQ(host.find(By::text("Title"))->frame.y, 28);
}

TEST(PaneContainer, NoFocusRingTakesTheButtonOutOfTheFocusChain) {
  ViewHost host({300, 100}, [] {
    return HStack({Button("Tile", [] {}).modifier(NoFocusRing{}), Button("Other", [] {})});
  });
  // The modifier applies to its own button only; the button beside it stays focusable.
  EXPECT_FALSE(host.find(By::text("Tile").withRole(Role::button))->isFocusable);
  EXPECT_TRUE(host.find(By::text("Other").withRole(Role::button))->isFocusable);
}

TEST(ToolPaneScaffold, ItsCardsScrollUnderTheTitle) {
  std::vector<View> cards;
  // Twelve 80-point cards cannot fit in 300 points, so the scaffold must scroll. Identifiers let
  // each card be found, since every card has the same text.
  for (int i = 0; i < 12; ++i)
    cards.push_back(Text("card").frame(200, 80).accessibilityIdentifier("card " + std::to_string(i)));
  // The closure captures cards by reference, so the vector must outlive the host.
  ViewHost host({400, 300}, [&cards] { return ToolPaneScaffold("Drawer", std::nullopt, cards); });
  ASSERT_TRUE(host.find(By::role(Role::scrollView)));
  EXPECT_TRUE(host.find(By::text("Drawer")));
  const auto first = host.find(By::identifier("card 0"));
  const auto second = host.find(By::identifier("card 1"));
  EXPECT_DOUBLE_EQ(second->frame.y - first->frame.maxY(), 20) << "cards 20 points apart";
}

TEST(FeatureCard, HeaderDetailAndControls) {
  for (const bool withDetail : {false, true}) {
    ViewHost host({400, 200}, [&] {
      return FeatureCard("keyboard"_symbol, "Keys",
                         withDetail ? std::optional<std::string>("What it does") : std::nullopt,
                         Toggle("On", Binding<bool>([] { return true; }, [](bool) {})));
    });
    const Node title = *host.find(By::text("Keys"));
    EXPECT_EQ(title.font->weight, FontWeight::semibold);
    EXPECT_EQ(title.frame.x, 16 + 20 + 8);  // the card inset, the symbol column, the spacing
    // Screen readers read the title, not the symbol's name.
    EXPECT_TRUE(host.find(By::text("keyboard"))->isAccessibilityHidden);
    EXPECT_FALSE(title.isAccessibilityHidden);
    const Node toggle = *host.find(By::text("On").withRole(Role::toggle));
    if (withDetail) {
      const Node detail = *host.find(By::text("What it does"));
      // The detail line uses the callout text size, and the controls follow it after 8 points.
      EXPECT_EQ(detail.font->size, Font(TextStyle::callout).size);
      EXPECT_EQ(toggle.frame.y, detail.frame.maxY() + 8);
    } else {
      // Without a detail line the toggle sits right under the title; the extra point allows for
      // rounding.
      EXPECT_LE(toggle.frame.y, title.frame.maxY() + 8 + 1);
    }
  }
}

// Uses the id for both of the first two fields, and selectable defaults to true.
InputSourceInfo source(std::string id, std::vector<std::string> languages, bool selectable = true) {
  return {id, id, "keyboard", std::move(languages), selectable};
}

// A suggestion pairs a non-English source with an English one. Unselectable sources are skipped,
// repeated ids are not suggested twice, and with no English source the second non-English one is
// taken. The ko case shows that listing "en" after another language still leaves a source
// non-English.
TEST(SourceSuggester, ProposesANonEnglishAndAnEnglishSource) {
  using S = SourceSuggester::Suggestion;
  const struct {
    std::vector<InputSourceInfo> sources;
    S expected;
  } cases[] = {
      {{}, {}},
      {{source("abc", {"en"}), source("ko", {"ko"})}, {"ko", "abc"}},
      {{source("ko", {"ko"}, false), source("abc", {"en"}), source("ja", {"ja"})}, {"ja", "abc"}},
      {{source("none", {}), source("us", {"en-US"})}, {"none", "us"}},  // no languages counts as not English
      {{source("abc", {"en"}), source("us", {"en"})}, {"abc", "us"}},   // only English: the first two
      {{source("ko", {"ko"})}, {"ko", std::nullopt}},
      {{source("ko", {"ko"}), source("ko", {"ko"})}, {"ko", std::nullopt}},
      {{source("ko", {"ko"}), source("ja", {"ja"})}, {"ko", "ja"}},
      {{source("ko", {"ko", "en"}), source("xx", {"EN"})}, {"ko", "xx"}},  // "EN" does not begin with "en"
      {{source("abc", {"en"}, false)}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SourceSuggester::suggest(c.sources), c.expected);
}

}  // namespace
}  // namespace pommelbox::pane_container_tests
