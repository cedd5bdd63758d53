// The pet view through the window service: gestures as the user makes
// them, the pills it draws, and pictures of it with badges.

#include "PommelboxUI/Cat/PetView.h"

#include <gtest/gtest.h>

#include "CatGallery.h"
#include "CatWorld.h"
#include "Platform/Views/Bitmap.h"
#include "Platform/Views/Views.h"

namespace pommelbox::cat_test {
namespace {

namespace views = platform::views;
using platform::ScreenPoint;
using platform::views::By;

// Fixture that puts a PetView of 128 by 124.8 on a pet panel with its origin at (500, 300). Each
// callback appends a fixed string to `calls`, so a test can compare the exact order of requests a
// gesture caused. Every test starts from this one attached view and panel.
class PetViewTest : public ::testing::Test {
 protected:
  PetViewTest() {
    // The height is 0.975 of the width. The other sizes in these tests keep the same ratio: 100 by
    // 97.5 and 37 by 36.075.
    panel = makePetPanel(*world.services.windowServer(), {500, 300, 128, 124.8});
    view = std::make_shared<PetView>(views::Size{128, 124.8});
    view->onFeed = [this] { calls.push_back("feed"); };
    view->onPet = [this] { calls.push_back("pet"); };
    // One callback reports both edges of a drag through its bool. This is why every press in the
    // gesture table shows up as a "drag on" and "drag off" pair around whatever else it does.
    view->onDrag = [this](bool on) { calls.push_back(on ? "drag on" : "drag off"); };
    // The mouse event is ignored here. Only the fact that the menu was asked for is recorded.
    view->onMenu = [this](const platform::Window::MouseEvent&) { calls.push_back("menu"); };
    // The view is attached to the panel before the panel is ordered front.
    view->attach(panel);
    panel->orderFront();
  }

  CatWorld world;
  std::shared_ptr<platform::Window> panel;
  std::shared_ptr<PetView> view;
  std::vector<std::string> calls;
  // Filled only by the picture test. Each view it pushes lives as long as the fixture does.
  std::vector<std::shared_ptr<PetView>> kept;  // the views the pictures draw
};

// Each case replays one gesture and checks both the callbacks it fired and where the panel ended
// up. A 2 by 2 point move still counts as a click: "pet" fires and the origin stays at (500, 300).
// A 3 by 2 move is a drag, and the panel follows the pointer to (503, 302). Once a press has
// become a drag, coming back to the start does not turn it into a click again.
TEST_F(PetViewTest, PressesDragsAndReleasesBecomeRequests) {
  struct Step {
    // down, drag and up are left-button events. right is a single right-button press.
    enum Kind { down, drag, up, right } kind;
    // Offset of this event from the fixed start point (560, 340), in points.
    double dx = 0, dy = 0;
    // The click count given to the window service. The second press and release of a double click
    // carry 2.
    int count = 1;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> calls;
    // The panel's frame origin expected after the whole gesture.
    ScreenPoint origin;
  };
  const std::vector<Case> cases = {
      {"2 + 2 points is a click",
       {{Step::down}, {Step::drag, 2, 2}, {Step::up, 2, 2}},
       {"drag on", "drag off", "pet"},
       {500, 300}},
      {"3 + 2 points is a drag",
       {{Step::down}, {Step::drag, 3, 2}, {Step::up, 3, 2}},
       {"drag on", "drag off"},
       {503, 302}},
      {"back at the start is still a drag",
       {{Step::down}, {Step::drag, 30, -20}, {Step::drag, 0, 0}, {Step::up, 0, 0}},
       {"drag on", "drag off"},
       {500, 300}},
      {"a double click pets, then feeds",
       {{Step::down}, {Step::up}, {Step::down, 0, 0, 2}, {Step::up, 0, 0, 2}},
       {"drag on", "drag off", "pet", "drag on", "drag off", "feed"},
       {500, 300}},
      {"a right click only opens the menu", {{Step::right}}, {"menu"}, {500, 300}},
  };
  // Each case resets the origin and the recorded calls first. Otherwise the drag cases would leave
  // the panel moved, and their calls would show up in the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel->setFrameOrigin({500, 300});
    calls.clear();
    const ScreenPoint start{560, 340};
    for (const Step& step : c.steps) {
      // A step with dx = 3, dy = 2 is delivered at (563, 342).
      const ScreenPoint p{start.x + step.dx, start.y + step.dy};
      auto& windows = world.windows();
      // Every event must report that it was handled. The expected calls are only compared after
      // the whole gesture.
      switch (step.kind) {
        case Step::down: EXPECT_TRUE(windows.mouseDown(*panel, p, step.count)); break;
        case Step::drag: EXPECT_TRUE(windows.mouseDragged(*panel, p)); break;
        case Step::up: EXPECT_TRUE(windows.mouseUp(*panel, p, step.count)); break;
        case Step::right: EXPECT_TRUE(windows.rightMouseDown(*panel, p)); break;
      }
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ((ScreenPoint{panel->frame().x, panel->frame().y}), c.origin);
  }
}

// The cat is a picture, drawn or from a sprite, that nothing reads out by
// a file's or symbol's name.
TEST_F(PetViewTest, TheCatIsReadByNobodyDrawnOrFromASprite) {
  // A 4 by 4 bitmap of 16 equal pixels. It serves only as a sprite to show.
  auto frame = std::make_shared<views::Bitmap>();
  frame->pixelWidth = 4;
  frame->pixelHeight = 4;
  frame->pixels.assign(16, 0xff806040);
  // The drawn cat comes first, with a null sprite, and the sprite second.
  for (const bool sprite : {false, true}) {
    view->setSprite(sprite ? frame : nullptr);
    view->setNeedsDisplay();
    views::ViewHost& host = world.windows().content(*panel);
    SCOPED_TRACE(sprite ? "a sprite" : "drawn");
    // The drawn cat adds no image node to the content tree. The sprite adds exactly one.
    EXPECT_EQ(host.findAll(By::role(views::Role::image)).size(), sprite ? 1u : 0u);
    // Any image node there is, is hidden from accessibility.
    for (const views::Node& image : host.findAll(By::role(views::Role::image)))
      EXPECT_TRUE(image.isAccessibilityHidden);
  }
}

// A panel that ignores the mouse refuses the press at the cat's own point. Once it accepts the
// mouse, a point far outside its frame is still refused. A release with no press before it is
// refused as well. None of these fires a callback, and the panel can never become key or main.
TEST_F(PetViewTest, AClickThroughPanelOrAPointOutsideGetsNothing) {
  panel->setIgnoresMouseEvents(true);
  EXPECT_FALSE(world.windows().mouseDown(*panel, {560, 340}));
  panel->setIgnoresMouseEvents(false);
  EXPECT_FALSE(world.windows().mouseDown(*panel, {100, 100}));
  EXPECT_FALSE(world.windows().mouseUp(*panel, {560, 340})) << "no press, no release";
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(panel->canBecomeKey());
  EXPECT_FALSE(panel->canBecomeMain());
}

// Each step changes the view and then counts the content rebuilds. One rebuild is expected only
// when the change alters what is shown. For example, the phase of a sitting or lounging cat
// changes nothing, while a walking cat's phase does. Under a sprite, pose and phase change
// nothing. With no renderer, phase changes nothing. After every step the panel must render the
// same pixels as a new panel and view given the same fields.
TEST_F(PetViewTest, APanelIsBuiltAgainOnlyForAChangeItShowsAndAlwaysShowsWhatAFreshViewDraws) {
  // An 8 by 8 bitmap of 64 equal pixels.
  const auto disc =
      std::make_shared<const views::Bitmap>(views::Bitmap{8, 8, 1, std::vector<std::uint32_t>(64, 0xff8a6ad0)});
  // Same pixels, different object. The step that swaps it in expects a rebuild, so sprites are
  // told apart by object, not by content.
  const auto otherDisc = std::make_shared<const views::Bitmap>(*disc);
  struct Step {
    const char* name;
    std::function<void(PetView&)> change;
    // Whether this step must cause exactly one rebuild (true) or none (false).
    bool builds;
  };
  const std::vector<Step> steps = {
      {"nothing", [](PetView&) {}, false},
      {"a sitting cat's phase", [](PetView& v) { v.phase = 3.5; }, false},
      {"sitting to walking", [](PetView& v) { v.pose = CatPose::walking; }, true},
      {"a walking cat's phase", [](PetView& v) { v.phase = 3.6; }, true},
      {"the same phase again", [](PetView& v) { v.phase = 3.6; }, false},
      {"walking to lounging", [](PetView& v) { v.pose = CatPose::lounging; }, true},
      {"a lounging cat's phase", [](PetView& v) { v.phase = 9; }, false},
      {"turning", [](PetView& v) { v.facingRight = false; }, true},
      {"a badge", [](PetView& v) { v.badge = "ABC"; }, true},
      {"the same badge", [](PetView& v) { v.badge = "ABC"; }, false},
      {"another badge", [](PetView& v) { v.badge = "한"; }, true},
      {"keep-awake on", [](PetView& v) { v.keepingAwake = true; }, true},
      {"keep-awake on again", [](PetView& v) { v.keepingAwake = true; }, false},
      {"no badge", [](PetView& v) { v.badge.reset(); }, true},
      {"an empty badge", [](PetView& v) { v.badge = std::string(); }, true},
      {"a smaller view",
       [](PetView& v) {
         v.setSize({100, 97.5});
       },
       true},
      {"a sprite", [&](PetView& v) { v.setSprite(disc); }, true},
      {"the same sprite", [&](PetView& v) { v.setSprite(disc); }, false},
      {"another sprite of the same pixels", [&](PetView& v) { v.setSprite(otherDisc); }, true},
      {"pose and phase under a sprite",
       [](PetView& v) {
         v.pose = CatPose::affection;
         v.phase = 1.2;
         v.facingRight = true;
       },
       false},
      {"no sprite: the affectionate cat shows", [](PetView& v) { v.setSprite(nullptr); }, true},
      {"its phase", [](PetView& v) { v.phase = 1.3; }, true},
      {"no renderer", [](PetView& v) { v.renderer.reset(); }, true},
      {"a phase without a renderer", [](PetView& v) { v.phase = 2; }, false},
  };
  // The fresh panel below gets the same clear background, so both renders start from the same
  // backdrop.
  panel->setBackgroundColor(views::Color::clear);
  auto& content = world.windows().content(*panel);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The count before the change. After setNeedsDisplay it must have grown by exactly 0 or 1.
    const int builds = content.rebuildCount();
    step.change(*view);
    view->setNeedsDisplay();
    EXPECT_EQ(content.rebuildCount(), builds + (step.builds ? 1 : 0));

    // The same fields in a view and panel of their own, built from scratch.
    auto freshPanel = makePetPanel(*world.services.windowServer(), panel->frame());
    freshPanel->setBackgroundColor(views::Color::clear);
    auto fresh = std::make_shared<PetView>(view->size());
    // The renderer is shared, not copied. After the "no renderer" step both views have none.
    fresh->renderer = view->renderer;
    fresh->pose = view->pose;
    fresh->phase = view->phase;
    fresh->facingRight = view->facingRight;
    fresh->badge = view->badge;
    fresh->keepingAwake = view->keepingAwake;
    fresh->setSprite(view->sprite());
    fresh->attach(freshPanel);
    // Both frames take the view's current size. After "a smaller view" the panels must shrink to
    // 100 by 97.5 to match.
    freshPanel->setFrame({panel->frame().x, panel->frame().y, view->size().width, view->size().height});
    panel->setFrame({panel->frame().x, panel->frame().y, view->size().width, view->size().height});
    // Rendered at scale 2 and compared pixel by pixel.
    EXPECT_EQ(world.windows().render(*panel, 2).pixels, world.windows().render(*freshPanel, 2).pixels);
  }
}

// For three sizes at three scales, a new view runs through a sequence of poses, turns, a badge and
// keep-awake, one frame per tick. After each frame, what the content displays must have exactly
// the pixels of a full render. The changes build on each other: the badge set in one step stays
// through the next.
TEST_F(PetViewTest, APanelDisplayedFrameAfterFrameShowsWhatAFullDrawingShows) {
  struct Frame {
    const char* name;
    std::function<void(PetView&)> change;
    int count = 1;  // frames, 1/24 s apart
  };
  // Sets only the pose. Facing, badge and keep-awake keep whatever the earlier frames left.
  const auto to = [](CatPose pose) { return [pose](PetView& v) { v.pose = pose; }; };
  const std::vector<Frame> frames = {
      {"walking right", to(CatPose::walking), 30},
      {"turning left", [](PetView& v) { v.facingRight = false; }, 12},
      {"running", to(CatPose::running), 12},
      {"sitting", to(CatPose::sitting)},
      {"feeding", to(CatPose::feeding), 8},
      {"waking", to(CatPose::waking), 8},
      {"affection, with its heart", to(CatPose::affection), 4},
      {"walking right again",
       [](PetView& v) {
         v.pose = CatPose::walking;
         v.facingRight = true;
       },
       4},
      {"sleeping, with its mark", to(CatPose::sleeping)},
      {"lounging", to(CatPose::lounging)},
      {"walking under a badge",
       [](PetView& v) {
         v.pose = CatPose::walking;
         v.badge = "한국어 ABC";
       },
       8},
      {"walking with the sun", [](PetView& v) { v.keepingAwake = true; }, 8},
  };
  auto& content = world.windows().content(*panel);
  // Heights are 0.975 of each width, as in the fixture.
  for (const views::Size size : {views::Size{128, 124.8}, views::Size{100, 97.5}, views::Size{37, 36.075}})
    for (const double scale : {1.0, 2.0, 3.0}) {
      SCOPED_TRACE(testing::Message() << size.width << " at " << scale << "x");
      // A new view for each size and scale. Nothing drawn at an earlier size or scale can carry
      // into this run.
      view = std::make_shared<PetView>(size);
      view->attach(panel);
      panel->setFrame({500, 300, size.width, size.height});
      // The phase keeps growing across the whole sequence. It moves by 1/24 before each frame, so
      // the first frame draws at about 17.342.
      double phase = 17.3;
      for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        frame.change(*view);
        for (int k = 0; k < frame.count; ++k) {
          view->phase = phase += 1.0 / 24;
          view->setNeedsDisplay();
          // ASSERT, so the first mismatching frame stops the test and reports its index.
          ASSERT_TRUE(content.display(scale, false).pixels == content.render(scale, false).pixels) << "frame " << k;
        }
      }
    }
}

// Where the pill colour shows along a row of the view.
std::pair<int, int> pillSpan(const views::RenderedImage& image, int y) {
  // A pixel belongs to the pill when it is nearly opaque and its blue exceeds its green by more
  // than 0.15. The function returns the first and last such column, or (-1, -1) if the row has
  // none.
  int first = -1, last = -1;
  for (int x = 0; x < image.pixelWidth; ++x) {
    const views::RGBA p = image.pixel(x, y);
    if (p.alpha > 0.8 && p.blue > p.green + 0.15) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return {first, last};
}

// With the cat itself not drawn, rows of the image cross only the pills. A 2-point inset on the
// left and the right-side place of the sun are read from the columns where pill colour shows.
TEST_F(PetViewTest, TheBadgeIsCentredButNeverStartsLeftOfTwoAndTheSunKeepsToTheRight) {
  view->renderer.reset();  // only the pills
  view->badge = "A";
  // Each render takes the view's current badge, keep-awake and size.
  auto image = render(view->body(), view->size());
  const auto [left, right] = pillSpan(image, 13);
  // A one-letter pill must have its middle within one column of 64, half the 128-wide view. For
  // example, columns 56 to 71 give (56 + 71 + 1) / 2 = 64.
  EXPECT_NEAR((left + right + 1) / 2.0, 64, 1) << "a short badge is centred";

  view->badge = "Pommelbox, wider than the cat";
  image = render(view->body(), view->size());
  // A badge wider than the view still starts at x = 2 on row 13.
  EXPECT_EQ(pillSpan(image, 13).first, 2) << "from x = 2";
  // On row 3 it runs on to the last column, x = 127, so it is cut by the edge rather than moved
  // left.
  EXPECT_EQ(pillSpan(image, 3).second, 127) << "past the right edge";

  view->badge = std::string();
  image = render(view->body(), view->size());
  const auto [emptyLeft, emptyRight] = pillSpan(image, 13);
  // An empty string still draws a pill 16 columns wide. No badge at all, set next, draws none.
  EXPECT_EQ(emptyRight - emptyLeft + 1, 16) << "an empty badge is an empty pill";

  view->badge.reset();
  view->keepingAwake = true;
  view->setSize({100, 97.5});
  image = render(view->body(), view->size());
  // Row 78 (97 - 8 - 11) of the 100 by 97.5 view crosses the sun. Its colour must stay between
  // columns 60 and 98.
  const auto sun = pillSpan(image, 97 - 8 - 11);
  EXPECT_GE(sun.first, 60);
  EXPECT_LE(sun.second, 98);
}

// Five looks, each on its own 128 by 124.8 view, written as one strip named "pet-view-badges".
// They are a short badge, eight Hangul syllables, a badge wider than the view, keep-awake alone,
// and both together.
TEST_F(PetViewTest, PicturesWithBadgesAndTheKeepAwakePill) {
  struct Look {
    const char* label;
    std::optional<std::string> badge;
    bool awake;
  };
  std::vector<GalleryCell> cells;
  for (const Look& look : {Look{"short", "ABC", false}, Look{"8 Korean", "한국어두벌식키보", false},
                           Look{"wider than the view", "Pommelbox badge", false},
                           Look{"keep-awake", std::nullopt, true}, Look{"both", "9:00 AM", true}}) {
    auto v = std::make_shared<PetView>(views::Size{128, 124.8});
    v->badge = look.badge;
    v->keepingAwake = look.awake;
    cells.push_back({look.label, v->body(), v->size()});
    // Keeps each view alive for as long as the fixture.
    kept.push_back(v);
  }
  EXPECT_TRUE(writeStrip("pet-view-badges", cells));
}

}  // namespace
}  // namespace pommelbox::cat_test
