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

class PetViewTest : public ::testing::Test {
 protected:
  PetViewTest() {
    panel = makePetPanel(*world.services.windowServer(), {500, 300, 128, 124.8});
    view = std::make_shared<PetView>(views::Size{128, 124.8});
    view->onFeed = [this] { calls.push_back("feed"); };
    view->onPet = [this] { calls.push_back("pet"); };
    view->onDrag = [this](bool on) { calls.push_back(on ? "drag on" : "drag off"); };
    view->onMenu = [this](const platform::Window::MouseEvent&) { calls.push_back("menu"); };
    view->attach(panel);
    panel->orderFront();
  }

  CatWorld world;
  std::shared_ptr<platform::Window> panel;
  std::shared_ptr<PetView> view;
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<PetView>> kept;  // the views the pictures draw
};

TEST_F(PetViewTest, PressesDragsAndReleasesBecomeRequests) {
  struct Step {
    enum Kind { down, drag, up, right } kind;
    double dx = 0, dy = 0;
    int count = 1;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> calls;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel->setFrameOrigin({500, 300});
    calls.clear();
    const ScreenPoint start{560, 340};
    for (const Step& step : c.steps) {
      const ScreenPoint p{start.x + step.dx, start.y + step.dy};
      auto& windows = world.windows();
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

// Where the pill colour shows along a row of the view.
std::pair<int, int> pillSpan(const views::RenderedImage& image, int y) {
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

TEST_F(PetViewTest, TheBadgeIsCentredButNeverStartsLeftOfTwoAndTheSunKeepsToTheRight) {
  view->renderer.reset();  // only the pills
  view->badge = "A";
  auto image = render(view->body(), view->size());
  const auto [left, right] = pillSpan(image, 13);
  EXPECT_NEAR((left + right + 1) / 2.0, 64, 1) << "a short badge is centred";

  view->badge = "Pommelbox, wider than the cat";
  image = render(view->body(), view->size());
  EXPECT_EQ(pillSpan(image, 13).first, 2) << "from x = 2";
  EXPECT_EQ(pillSpan(image, 3).second, 127) << "past the right edge";

  view->badge = std::string();
  image = render(view->body(), view->size());
  const auto [emptyLeft, emptyRight] = pillSpan(image, 13);
  EXPECT_EQ(emptyRight - emptyLeft + 1, 16) << "an empty badge is an empty pill";

  view->badge.reset();
  view->keepingAwake = true;
  view->setSize({100, 97.5});
  image = render(view->body(), view->size());
  const auto sun = pillSpan(image, 97 - 8 - 11);
  EXPECT_GE(sun.first, 60);
  EXPECT_LE(sun.second, 98);
}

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
    kept.push_back(v);
  }
  EXPECT_TRUE(writeStrip("pet-view-badges", cells));
}

}  // namespace
}  // namespace pommelbox::cat_test
