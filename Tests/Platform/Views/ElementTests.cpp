/*
 * Exercises controls, shapes, colours and canvas drawing by building a view in a ViewHost, then
 * either reading back its accessibility nodes or rendering it and sampling pixels. Pixel checks
 * compare a sampled colour with an expected one through channelDistance within a small tolerance.
 * In host renders, areas nothing covers show the window background that window() resolves.
 * image.at takes points while pixel takes device pixels, so at scale 2 point coordinates are
 * doubled before pixel is used. Offscreen renders have nothing behind them, so empty areas there
 * read as transparent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

using namespace platform::views;

namespace {

const RGBA red{1, 0, 0, 1};
const RGBA blue{0, 0, 1, 1};
// The colour any uncovered part of a host render shows, resolved for the given scheme.
RGBA window(ColorScheme s = ColorScheme::light) { return Color::windowBackground.resolve(s, {}); }

// The view drawn at 2x in a host of `room`, where a smaller view sits centred.
RenderedImage draw(const View& view, Size room) {
  // The closure holds a copy of the view and returns it on every build.
  ViewHost host(room, [view] { return view; });
  return host.render(2);
}

}  // namespace

TEST(Elements, PickersOfEveryStyleChooseAndShowTheirSelection) {
  for (const auto style : {PickerStyle::menu, PickerStyle::segmented, PickerStyle::radioGroup}) {
    SCOPED_TRACE(static_cast<int>(style));
    // The binding reads and writes this local, so what choose does can be checked through layout.
    int layout = 0;
    ViewHost host({400, 200}, [&layout, style] {
      return Picker("Layout", Binding<int>([&layout] { return layout; }, [&layout](int v) { layout = v; }),
                    {{0, "2-Set"}, {1, "390"}, {2, "Final"}})
          .pickerStyle(style);
    });
    // The picker reports its selection as the option's text, starting from the bound value 0.
    EXPECT_EQ(host.find(By::text("Layout").withRole(Role::picker))->selection, "2-Set");
    // choose finds the picker by its title and picks an option by its text; "Final" is the option
    // for 2.
    EXPECT_TRUE(host.choose(By::text("Layout"), "Final"));
    EXPECT_EQ(layout, 2);
    EXPECT_EQ(host.find(By::text("Layout").withRole(Role::picker))->selection, "Final");
    // The option layout checks below cover only the segmented and radio-group styles.
    if (style == PickerStyle::menu) continue;
    // Every option shows: segments side by side, radio buttons one below another.
    const auto first = host.find(By::text("2-Set").withRole(Role::text));
    const auto last = host.find(By::text("Final").withRole(Role::text));
    ASSERT_TRUE(first && last);
    if (style == PickerStyle::segmented) {
      // Segments share a centre line, and the first ends before the last starts.
      EXPECT_DOUBLE_EQ(first->frame.midY(), last->frame.midY());
      EXPECT_LT(first->frame.maxX(), last->frame.x);
    } else {
      // Radio buttons share a left edge, and the first ends above the last.
      EXPECT_DOUBLE_EQ(first->frame.x, last->frame.x);
      EXPECT_LT(first->frame.maxY(), last->frame.y);
    }
  }
}

TEST(Elements, EditorsAndProgressViewsShowTheirValues) {
  std::string notes;
  ViewHost host({300, 200}, [&notes] {
    return VStack({TextEditor(Binding<std::string>([&notes] { return notes; }, [&notes](std::string v) { notes = v; })),
                   ProgressView(0.25).accessibilityIdentifier("bar"),
                   ProgressView().accessibilityIdentifier("spinner")});
  });
  // typeText appends, so the two calls give one string with the newline and the Korean text kept.
  EXPECT_TRUE(host.typeText(By::role(Role::textEditor), "첫 줄\n"));
  EXPECT_TRUE(host.typeText(By::role(Role::textEditor), "second line"));
  EXPECT_EQ(notes, "첫 줄\nsecond line");
  EXPECT_EQ(host.find(By::role(Role::textEditor))->textValue, notes);
  EXPECT_EQ(host.find(By::identifier("bar"))->value, 0.25);
  // A progress view without a fraction reports no value.
  EXPECT_FALSE(host.find(By::identifier("spinner"))->value);

  // A bar filled to a quarter: accent at the start, not past the middle.
  const auto image = draw(ProgressView(0.25).frame({.width = 200}), {200, 20});
  const RGBA accent = Color::accentColor.resolve(ColorScheme::light, Color::blue.resolve(ColorScheme::light, {}));
  // At x 20 of 200 the bar is inside its filled quarter, which ends at 50; x 150 is far past it,
  // so its colour must differ from the accent by more than 60.
  EXPECT_LE(channelDistance(image.at({20, 10}), accent), 10);
  EXPECT_GT(channelDistance(image.at({150, 10}), accent), 60);
}

TEST(Elements, ShapesFillStrokeAndClipWhereTheyShould) {
  struct Probe {
    Point at;
    RGBA expected;
  };
  // Red at half alpha over the window background, as both opacity cases should draw it.
  const RGBA half = composite({1, 0, 0, 0.5}, window());
  // Probes are in points of the room. For the strokes, the 40 point square sits centred in a 60
  // point room with its edge at x 10. A centred 4 point stroke covers 8 to 12, while strokeBorder
  // covers 10 to 14, so x 9 and 13 swap between window and red. The wide-frame circle keeps a 40
  // point diameter centred at 40, spanning 20 to 60, which leaves x 15 and 65 outside.
  const struct {
    const char* name;
    View view;
    Size room;
    std::vector<Probe> probes;
  } cases[] = {
      {"circle",
       Circle().fill(Color::sRGB(1, 0, 0)).frame(40, 40),
       {40, 40},
       {{{20, 20}, red}, {{2, 2}, window()}, {{38, 38}, window()}}},
      {"circle in a wide frame stays round, centred",
       Circle().fill(Color::sRGB(1, 0, 0)).frame(80, 40),
       {80, 40},
       {{{40, 20}, red}, {{15, 20}, window()}, {{65, 20}, window()}}},
      {"rounded rectangle",
       RoundedRectangle(10).fill(Color::sRGB(1, 0, 0)).frame(40, 40),
       {40, 40},
       {{{1, 1}, window()}, {{20, 1}, red}, {{1, 20}, red}, {{39, 39}, window()}}},
      {"capsule",
       Capsule().fill(Color::sRGB(1, 0, 0)).frame(60, 20),
       {60, 20},
       {{{1, 10}, red}, {{1, 1}, window()}, {{30, 1}, red}, {{59, 19}, window()}}},
      {"stroke is centred on the outline",
       Rectangle().stroke(Color::sRGB(1, 0, 0), 4).frame(40, 40),
       {60, 60},
       {{{9, 30}, red}, {{11, 30}, red}, {{13, 30}, window()}, {{30, 30}, window()}}},
      {"stroke border stays inside",
       Rectangle().strokeBorder(Color::sRGB(1, 0, 0), 4).frame(40, 40),
       {60, 60},
       {{{9, 30}, window()}, {{11, 30}, red}, {{13, 30}, red}, {{15, 30}, window()}}},
      {"clip shape",
       View(Color::sRGB(1, 0, 0)).frame(40, 40).clipShape(Circle()),
       {40, 40},
       {{{2, 2}, window()}, {{20, 20}, red}}},
      {"corner radius",
       View(Color::sRGB(1, 0, 0)).frame(40, 40).cornerRadius(10),
       {40, 40},
       {{{1, 1}, window()}, {{20, 1}, red}}},
      {"clips nest",
       View(Color::sRGB(1, 0, 0)).frame(40, 40).clipShape(Circle()).cornerRadius(2),
       {40, 40},
       {{{3, 3}, window()}, {{20, 20}, red}}},
      {"gradient runs from its start to its end point",
       Rectangle()
           .fill(LinearGradient({Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1)}, UnitPoint::leading, UnitPoint::trailing))
           .frame(100, 10),
       {100, 10},
       {{{0.5, 5}, red}, {{99.5, 5}, blue}}},
      {"opacity", View(Color::sRGB(1, 0, 0)).frame(20, 20).opacity(0.5), {20, 20}, {{{10, 10}, half}}},
      {"hidden keeps its room but draws nothing",
       View(Color::sRGB(1, 0, 0)).frame(20, 20).hidden(),
       {20, 20},
       {{{10, 10}, window()}}},
      {"colour opacity", View(Color::sRGB(1, 0, 0).opacity(0.5)).frame(20, 20), {20, 20}, {{{10, 10}, half}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = draw(c.view, c.room);
    // Any sample more than 3 off fails, naming the point and both colours.
    for (const auto& p : c.probes)
      EXPECT_LE(channelDistance(image.at(p.at), p.expected), 3)
          << p.at.x << "," << p.at.y << ": " << describe(image.at(p.at)) << " not " << describe(p.expected);
  }
}

TEST(Colors, SemanticColoursFollowThePlatformAppearances) {
  // Converts components from 0 to 255 into RGBA's 0 to 1 range.
  auto rgb = [](int r, int g, int b, double a = 1) { return RGBA{r / 255.0, g / 255.0, b / 255.0, a}; };
  const struct {
    const char* name;
    Color color;
    RGBA light, dark;
  } cases[] = {
      {"window background", Color::windowBackground, rgb(236, 236, 236), rgb(50, 50, 50)},
      {"control background", Color::controlBackground, rgb(255, 255, 255), rgb(30, 30, 30)},
      {"label", Color::label, rgb(0, 0, 0, 0.85), rgb(255, 255, 255, 0.85)},
      {"secondary label", Color::secondaryLabel, rgb(0, 0, 0, 0.5), rgb(255, 255, 255, 0.55)},
      {"tertiary label", Color::tertiaryLabel, rgb(0, 0, 0, 0.26), rgb(255, 255, 255, 0.25)},
      {"separator", Color::separator, rgb(0, 0, 0, 0.1), rgb(255, 255, 255, 0.1)},
      {"blue", Color::blue, rgb(0, 122, 255), rgb(10, 132, 255)},
      {"green", Color::green, rgb(40, 205, 65), rgb(50, 215, 75)},
      {"orange", Color::orange, rgb(255, 149, 0), rgb(255, 159, 10)},
      {"red", Color::red, rgb(255, 59, 48), rgb(255, 69, 58)},
      {"yellow", Color::yellow, rgb(255, 204, 0), rgb(255, 214, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
      const RGBA expected = scheme == ColorScheme::light ? c.light : c.dark;
      const RGBA got = c.color.resolve(scheme, {});
      EXPECT_LE(channelDistance(got, expected), 3) << describe(got);
      // Alpha is also checked on its own, within 0.02.
      EXPECT_NEAR(got.alpha, expected.alpha, 0.02);
    }
  }
  // The accent follows the environment's tint; by default the system blue.
  Environment env;
  // A default Environment resolves in the light scheme, giving the light-scheme blue.
  EXPECT_EQ(env.resolve(Color::accentColor), Color::blue.resolve(ColorScheme::light, {}));
  env.colorScheme = ColorScheme::dark;
  EXPECT_EQ(env.resolve(Color::accentColor), Color::blue.resolve(ColorScheme::dark, {}));
  env.accentColor = Color::orange;
  // A set accent replaces the blue and is resolved in the environment's current dark scheme.
  EXPECT_EQ(env.resolve(Color::accentColor), Color::orange.resolve(ColorScheme::dark, {}));
}

TEST(Elements, CanvasTransformsAndClipsStayInTheirLayer) {
  const Color r = Color::sRGB(1, 0, 0);
  const View canvas = Canvas([r](GraphicsContext& g, Size) {
    // Each drawLayer gets its own transform and clip, so the translate, rotate and clip below act
    // only inside their closures.
    g.drawLayer([r](GraphicsContext& layer) {
      layer.translateBy(20, 0);
      layer.scaleBy(2, 2);
      layer.fill(Path::rect({0, 0, 10, 10}), r);  // lands on x 20...40, y 0...20
    });
    g.drawLayer([r](GraphicsContext& layer) {
      layer.translateBy(70, 50);
      layer.rotate(std::numbers::pi / 2);
      layer.fill(Path::rect({0, 0, 10, 2}), r);  // turned clockwise: x 68...70, y 50...60
    });
    g.drawLayer([r](GraphicsContext& layer) {
      layer.clip(Path::rect({0, 70, 5, 5}));
      layer.fill(Path::rect({0, 70, 10, 10}), r);  // only x 0...5, y 70...75 shows
    });
    // Unsound transforms change nothing, so later drawing still shows.
    g.scaleBy(0, 0);
    g.translateBy(std::nan(""), 1);
    g.rotate(std::numeric_limits<double>::infinity());
    // Drawn through the outer context, whose transform no layer changed, so it lands at 90 to 100
    // and the probe at 95, 95 reads red.
    g.fill(Path::rect({90, 90, 10, 10}), r);
  });
  const auto image = draw(canvas.frame(100, 100), {100, 100});
  const struct {
    Point at;
    RGBA expected;
  } probes[] = {
      {{21, 1}, red},      {{39, 19}, red},      {{19, 10}, window()}, {{41, 10}, window()},
      {{69, 55}, red},     {{71, 55}, window()}, {{69, 61}, window()}, {{2, 72}, red},
      {{7, 72}, window()}, {{2, 77}, window()},  {{95, 95}, red},      {{10, 30}, window()},
  };
  // Probes just outside each shape, such as x 19 and 41 beside the first, check that nothing
  // spills past its edges; 10, 30 is touched by nothing.
  for (const auto& p : probes) EXPECT_LE(channelDistance(image.at(p.at), p.expected), 3) << p.at.x << "," << p.at.y;
}

TEST(Elements, CanvasErasesWithDestinationOutUntilTheOperationIsSetBack) {
  const Color black = Color::sRGB(0, 0, 0);
  const View canvas = Canvas([black](GraphicsContext& g, Size) {
    g.fill(Path::rect({0, 0, 60, 20}), black);
    g.drawLayer([](GraphicsContext& layer) {
      // Set on the layer only: the fill and the text drawn with it remove the black beneath.
      layer.setCompositingOperation(CompositingOperation::destinationOut);
      EXPECT_EQ(layer.compositingOperation(), CompositingOperation::destinationOut);
      layer.fill(Path::rect({10, 0, 10, 20}), Color::sRGB(1, 0, 0));  // its colour plays no part
      layer.drawText("I", {30, 2}, Font::system(14, FontWeight::black), Color::sRGB(0, 1, 0));
    });
    // Back outside the layer, the operation is still the default sourceOver.
    EXPECT_EQ(g.compositingOperation(), CompositingOperation::sourceOver);
    g.fill(Path::rect({50, 0, 10, 20}), Color::sRGB(1, 0, 0));
  });
  const auto image = renderOffscreen(canvas.frame(60, 20), {60, 20}, ColorScheme::light, 2);
  ASSERT_TRUE(image);
  // Away from every cut, the black fill is exact.
  EXPECT_EQ(image->at({5, 10}), (RGBA{0, 0, 0, 1}));
  // The cut from x 10 to 20 leaves fully transparent pixels, since the offscreen image has nothing
  // behind it.
  EXPECT_EQ(image->at({15, 10}).alpha, 0);
  // The fill after the layer draws normally over the black.
  EXPECT_EQ(image->at({55, 10}), red);
  // The letter is cut out of the black: somewhere in its box the fill is gone.
  int erased = 0;
  // The letter's box in points, x 30 to 42 and y 4 to 16, is doubled to pixels for the scale-2
  // image; a pixel counts as erased below alpha 0.1.
  for (int x = 30 * 2; x < 42 * 2; ++x)
    for (int y = 4 * 2; y < 16 * 2; ++y) erased += image->pixel(x, y).alpha < 0.1;
  EXPECT_GT(erased, 10);
}

TEST(Elements, CanvasStrokesDashesAndTakesAnUnusablePatternForASolidLine) {
  const Color black = Color::sRGB(0, 0, 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const View canvas = Canvas([black, nan](GraphicsContext& g, Size) {
    const auto line = [](double y) {
      Path p;
      p.moveTo({0, y});
      p.lineTo({40, y});
      return p;
    };
    // A pattern of 4 on and 2 off from x 0 draws 0 to 4 and 6 to 10, with gaps at 4 to 6 and 10 to
    // 12, as the probes at y 2 expect.
    g.stroke(line(2), black, StrokeStyle{.lineWidth = 2, .lineCap = LineCap::butt, .dash = {4, 2}});
    // Phase 4 starts at the gap: empty from 0 to 2, then drawn from 2 to 6.
    g.stroke(line(8), black, StrokeStyle{.lineWidth = 2, .lineCap = LineCap::butt, .dash = {4, 2}, .dashPhase = 4});
    // A negative length makes the pattern unusable, so the line is drawn solid.
    g.stroke(line(14), black, StrokeStyle{.lineWidth = 2, .lineCap = LineCap::butt, .dash = {3, -1}});
    // An all-zero pattern with a NaN phase is drawn solid as well.
    g.stroke(line(20), black, StrokeStyle{.lineWidth = 2, .lineCap = LineCap::butt, .dash = {0, 0}, .dashPhase = nan});
  });
  const auto image = renderOffscreen(canvas.frame(40, 22), {40, 22}, ColorScheme::light, 2);
  ASSERT_TRUE(image);
  const auto opaque = [&](double x, double y) { return image->at({x, y}).alpha > 0.9; };
  for (const double x : {0.5, 3.5, 6.5, 9.5}) EXPECT_TRUE(opaque(x, 2)) << x;
  for (const double x : {4.5, 5.5, 10.5}) EXPECT_FALSE(opaque(x, 2)) << x;
  // Started 4 into the pattern: a gap first.
  EXPECT_FALSE(opaque(0.5, 8));
  EXPECT_TRUE(opaque(2.5, 8));
  for (const double x : {0.5, 4.5, 5.5, 10.5, 39.5}) {
    EXPECT_TRUE(opaque(x, 14)) << x;
    EXPECT_TRUE(opaque(x, 20)) << x;
  }
}

TEST(Elements, CanvasDrawsSymbolsAsImagesDo) {
  const View canvas = Canvas([](GraphicsContext& g, Size) {
    g.drawSymbol("keyboard"_symbol, {0, 0, 16, 16}, Color::sRGB(1, 0, 0));
    // A rect of infinite height with no colour given must draw nothing.
    g.drawSymbol("keyboard"_symbol, {20, 0, 16, 16 * std::numeric_limits<double>::infinity()});
  });
  const auto image = renderOffscreen(canvas.frame(40, 16), {40, 16}, ColorScheme::light, 2);
  ASSERT_TRUE(image);
  int redPixels = 0, drawnBeside = 0;
  for (int y = 0; y < 32; ++y) {
    // Pixels 0 to 32 cover the first symbol's 16 points at scale 2; pixels 40 to 80 cover points
    // 20 to 40, where the second symbol would be.
    for (int x = 0; x < 32; ++x) redPixels += image->pixel(x, y).alpha > 0.5 && image->pixel(x, y).red > 0.9;
    for (int x = 40; x < 80; ++x) drawnBeside += image->pixel(x, y).alpha > 0;
  }
  // More than 20 strongly red, mostly opaque pixels show that the given colour was used.
  EXPECT_GT(redPixels, 20);
  EXPECT_EQ(drawnBeside, 0);
}
