/*
 * Checks the brand colours, the three button styles and the Card modifier. The styleCases table
 * lists each style's expected font, padding and label colour. show() builds a host for one style
 * in one scheme, enabled state and pressed state, finds the button and label nodes, and renders
 * the host at 2x. The tests compare node fonts, frames and opacities with the table. They also
 * sample rendered pixels and compare them with resolved colours blended over the window
 * background, and they write a light and a dark sheet to the gallery folder.
 */
#include "PommelboxUI/RenderUI/ViewRenderer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "Support/ViewGallery.h"

using namespace platform::views;
using namespace pommelbox;

namespace {

// Resolves a colour in a scheme, passing Color::blue resolved in that same scheme as the second
// argument.
RGBA resolve(Color c, ColorScheme s) { return c.resolve(s, Color::blue.resolve(s, {})); }
// The backdrop that translucent fills are blended over in the expected values.
RGBA window(ColorScheme s) { return resolve(Color::windowBackground, s); }

struct StyleCase {
  const char* name;
  std::shared_ptr<ButtonStyle> style;
  double fontSize;
  FontWeight weight;
  double horizontalPadding;
  double verticalPadding;
  Color text;  // as the label sees it
};

// The order is primary, secondary, outline; other tests use styleCases[0] to [2] and the expects
// table by this position.
const StyleCase styleCases[] = {
    {"primary", std::make_shared<PrimaryButtonStyle>(), 13, FontWeight::semibold, 16, 8, Color::white},
    {"secondary", std::make_shared<SecondaryButtonStyle>(), 13, FontWeight::medium, 14, 7, Color::primary},
    {"outline", std::make_shared<OutlineButtonStyle>(), 13, FontWeight::semibold, 16, 8, Color::accentColor},
};

// A style's body for one configuration in a host, with its label and whole
// button nodes.
struct Shown {
  ViewHost host;
  Node button;
  Node label;
  RenderedImage image;
};

// The body closure holds the case by reference, so the case must outlive the returned Shown; every
// caller passes an entry of the static table.
std::unique_ptr<Shown> show(const StyleCase& c, ColorScheme scheme, bool enabled = true, bool pressed = false) {
  auto shown = std::unique_ptr<Shown>(
      new Shown{ViewHost(
                    {200, 80},
                    [&c, enabled, pressed] {
                      // The configuration is the label, then the pressed flag, then the enabled
                      // flag.
                      return c.style->makeBody({Text("Save"), pressed, enabled}).accessibilityIdentifier("button");
                    },
                    scheme),
                {},
                {},
                {}});
  shown->button = *shown->host.find(By::identifier("button"));
  shown->label = *shown->host.find(By::text("Save").withRole(Role::text));
  // The host is rendered at 2x, so a half-point offset from an edge lands on a single pixel
  // column.
  shown->image = shown->host.render(2);
  return shown;
}

}  // namespace

TEST(Design, BrandColoursAreFixedSRGBValues) {
  for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
    // Each brand colour resolves to the same value in both schemes.
    EXPECT_EQ(Design::blue.resolve(scheme, {}), (RGBA{0.094, 0.467, 0.949, 1}));
    EXPECT_EQ(Design::violet.resolve(scheme, {}), (RGBA{0.435, 0.282, 1.0, 1}));
  }
}

TEST(Design, ButtonStylesSetFontTextColourAndPadding) {
  for (const auto& c : styleCases) {
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
      SCOPED_TRACE(std::string(c.name) + (scheme == ColorScheme::dark ? " dark" : " light"));
      const auto s = show(c, scheme);
      ASSERT_TRUE(s->label.font);
      EXPECT_EQ(s->label.font->size, c.fontSize);
      EXPECT_EQ(s->label.font->weight, c.weight);
      EXPECT_EQ(*s->label.foreground, resolve(c.text, scheme));
      // Padding is measured on each side as the gap between the label's frame and the button's
      // frame.
      EXPECT_DOUBLE_EQ(s->label.frame.x - s->button.frame.x, c.horizontalPadding);
      EXPECT_DOUBLE_EQ(s->button.frame.maxX() - s->label.frame.maxX(), c.horizontalPadding);
      EXPECT_DOUBLE_EQ(s->label.frame.y - s->button.frame.y, c.verticalPadding);
      EXPECT_DOUBLE_EQ(s->button.frame.maxY() - s->label.frame.maxY(), c.verticalPadding);
    }
  }
}

TEST(Design, ButtonOpacityFollowsEnabledAndPressed) {
  struct Expect {
    const char* style;
    double enabled, pressed, disabled, disabledPressed;
  };
  // Only the primary style dims while pressed, to 0.8; a disabled button is at 0.4 whether pressed
  // or not.
  const Expect expects[] = {{"primary", 1, 0.8, 0.4, 0.4}, {"secondary", 1, 1, 0.4, 0.4}, {"outline", 1, 1, 0.4, 0.4}};
  for (std::size_t i = 0; i < std::size(styleCases); ++i) {
    SCOPED_TRACE(styleCases[i].name);
    EXPECT_DOUBLE_EQ(show(styleCases[i], ColorScheme::light, true, false)->label.opacity, expects[i].enabled);
    EXPECT_DOUBLE_EQ(show(styleCases[i], ColorScheme::light, true, true)->label.opacity, expects[i].pressed);
    EXPECT_DOUBLE_EQ(show(styleCases[i], ColorScheme::light, false, false)->label.opacity, expects[i].disabled);
    EXPECT_DOUBLE_EQ(show(styleCases[i], ColorScheme::light, false, true)->label.opacity, expects[i].disabledPressed);
  }
}

TEST(Design, ButtonBackgroundsInBothSchemes) {
  // Sampled at the middle of the left padding, clear of the text and the
  // rounded corners.
  auto sample = [](const Shown& s) { return s.image.at({s.button.frame.x + 5, s.button.frame.midY()}); };
  for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
    SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
    // Primary: the gradient near its blue end, identical in both schemes.
    const RGBA primary = sample(*show(styleCases[0], scheme));
    // The tolerance is wide because a gradient is sampled, and the high blue channel shows the
    // sample is near its blue end.
    EXPECT_LE(channelDistance(primary, Design::blue.resolve(scheme, {})), 60);
    EXPECT_GT(primary.blue, 0.9);
    // Secondary: the primary colour at 0.07, 0.14 while pressed.
    EXPECT_LE(channelDistance(sample(*show(styleCases[1], scheme)),
                              composite(resolve(Color::primary.opacity(0.07), scheme), window(scheme))),
              1);
    EXPECT_LE(channelDistance(sample(*show(styleCases[1], scheme, true, true)),
                              composite(resolve(Color::primary.opacity(0.14), scheme), window(scheme))),
              1);
    // Outline: the control background inside, the accent border at the edge.
    const auto outline = show(styleCases[2], scheme);
    EXPECT_LE(channelDistance(sample(*outline), resolve(Color::controlBackground, scheme)), 1);
    // At 2x, x + 0.5 is the button's first pixel column, where the border is drawn.
    EXPECT_LE(channelDistance(outline->image.at({outline->button.frame.x + 0.5, outline->button.frame.midY()}),
                              resolve(Color::accentColor, scheme)),
              2);
    // Pressed, only the border fades.
    const auto pressed = show(styleCases[2], scheme, true, true);
    EXPECT_LE(channelDistance(pressed->image.at({pressed->button.frame.x + 0.5, pressed->button.frame.midY()}),
                              composite(resolve(Color::accentColor.opacity(0.6), scheme),
                                        resolve(Color::controlBackground, scheme))),
              2);
    EXPECT_DOUBLE_EQ(pressed->label.opacity, 1);
  }
  // The primary button looks the same in both schemes.
  EXPECT_EQ(sample(*show(styleCases[0], ColorScheme::light)), sample(*show(styleCases[0], ColorScheme::dark)));
}

TEST(Design, ButtonsTakeTheStyleFromTheEnvironmentAndShowPressed) {
  // The style set with buttonStyle reaches the button's label; press() keeps the button pressed
  // until release().
  ViewHost host({200, 80}, [] { return Button("Save", [] {}).buttonStyle(PrimaryButtonStyle{}); });
  EXPECT_DOUBLE_EQ(host.find(By::text("Save").withRole(Role::text))->font->size, 13);
  ASSERT_TRUE(host.press(By::text("Save")));
  EXPECT_DOUBLE_EQ(host.find(By::text("Save").withRole(Role::text))->opacity, 0.8);
  host.release();
  EXPECT_DOUBLE_EQ(host.find(By::text("Save").withRole(Role::text))->opacity, 1);
}

TEST(Design, CardSpansTheWidthWithContentAtTheLeadingEdge) {
  for (const double padding : {0.0, 12.0, 16.0}) {
    SCOPED_TRACE(padding);
    ViewHost host({300, 120}, [padding] {
      // The card is expected to fill the width inside the padding: 300 − 2 × 10 = 280.
      return VStack({Text("Narrow").modifier(Card{padding}).accessibilityIdentifier("card")}).padding(10);
    });
    const Node card = *host.find(By::identifier("card"));
    const Node text = *host.find(By::text("Narrow"));
    EXPECT_DOUBLE_EQ(card.frame.width, 280);
    EXPECT_DOUBLE_EQ(text.frame.x, card.frame.x + padding);
    EXPECT_DOUBLE_EQ(text.frame.y, card.frame.y + padding);
    // The card's height is the text's height plus the padding above and below it.
    EXPECT_DOUBLE_EQ(card.frame.height, text.frame.height + 2 * padding);
  }
}

TEST(Design, CardFillAndOutlineAdaptToTheScheme) {
  for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
    SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
    ViewHost host(
        {300, 100}, [] { return View(Color::clear).frame(10, 40).modifier(Card{16}).padding(20); }, scheme);
    const auto image = host.render(2);
    const RGBA fill = composite(resolve(Color::primary.opacity(0.045), scheme), window(scheme));
    EXPECT_LE(channelDistance(image.at({150, 50}), fill), 1);
    // The outline is centred on the edge (x = 20): its outer half covers
    // x 19.5...20, one pixel at 2x, drawn over the window background.
    EXPECT_LE(
        channelDistance(image.pixel(39, 100), composite(resolve(Color::primary.opacity(0.08), scheme), window(scheme))),
        1);
  }
}

TEST(Design, ButtonsAndCardsRoundTheirCornersAtTheirRadius) {
  // A continuous corner crosses the diagonal about a third of its radius in:
  // near 3 points for the buttons' 9 and 4 for the card's 12. Probed just
  // outside and inside that point, so a smaller or larger radius shows.
  for (const auto& c : styleCases) {
    SCOPED_TRACE(c.name);
    const auto s = show(c, ColorScheme::light);
    const Rect f = s->button.frame;
    // At 1.8 points in along the corner diagonal, the pixel must match the window exactly, while
    // at 4.5 points the button's fill must show.
    EXPECT_EQ(channelDistance(s->image.at({f.x + 1.8, f.y + 1.8}), window(ColorScheme::light)), 0);
    EXPECT_GT(channelDistance(s->image.at({f.x + 4.5, f.y + 4.5}), window(ColorScheme::light)), 5);
    EXPECT_EQ(channelDistance(s->image.at({f.maxX() - 1.8, f.maxY() - 1.8}), window(ColorScheme::light)), 0);
  }
  ViewHost host({300, 112}, [] { return View(Color::clear).frame(10, 40).modifier(Card{16}).padding(20); });
  const auto image = host.render(2);
  const RGBA fill = composite(resolve(Color::primary.opacity(0.045), ColorScheme::light), window(ColorScheme::light));
  // The card's corner is at (20, 20); 2.8 points in is still window background, and 6.5 points in
  // is the card's fill.
  EXPECT_EQ(channelDistance(image.at({20 + 2.8, 20 + 2.8}), window(ColorScheme::light)), 0);
  EXPECT_LE(channelDistance(image.at({20 + 6.5, 20 + 6.5}), fill), 1);
}

// The three styles in every state and a card, drawn light and dark next to
// the gallery, for people to look at.
TEST(Design, WritesItsPicturesInBothAppearances) {
  std::vector<View> rows;
  for (const auto& c : styleCases) {
    std::vector<View> states;
    // Three states of each style: normal, pressed, and disabled, each label naming its state.
    for (const auto& [pressed, enabled] : {std::pair{false, true}, {true, true}, {false, false}})
      states.push_back(c.style->makeBody({Text(!enabled  ? "Disabled"
                                               : pressed ? "Pressed"
                                                         : "Save"),
                                          pressed, enabled}));
    rows.push_back(HStack(VAlign::center, 12, std::move(states)));
  }
  rows.push_back(VStack(HAlign::leading, 4,
                        {Text("Card").font(TextStyle::headline),
                         Text("Content at the leading edge").foreground(Color::secondaryLabel)})
                     .modifier(Card{16}));
  const View sheet = VStack(HAlign::leading, 14, std::move(rows)).padding(20).frame({.width = 420});
  const std::filesystem::path folder = gallery::outputFolder();
  std::filesystem::create_directories(folder);
  for (const bool dark : {false, true}) {
    // Renders the sheet at 420 by 240 points, once light and once dark, at scale 2.
    const auto png = ViewRenderer::png(sheet, {420, 240}, dark, 2);
    ASSERT_TRUE(png);
    std::ofstream(folder / (std::string("design-") + (dark ? "dark" : "light") + "@2x.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
}
