/*
 * Makes the cat's panel that never becomes key or main, and implements PetView's drawing, redraw
 * decisions and mouse handling. attach gives the panel a content builder and a mouse handler that
 * both hold the view weakly. Each build records shown() in built_. setNeedsDisplay compares the
 * current shown() against built_ and asks the panel for nothing, for the region catChange finds,
 * or for a whole redraw. body puts the sprite image over a Canvas that calls draw. draw fits the
 * vector cat into catRect and places the pills in y-up coordinates that pill converts. mouse
 * follows a press from down to up to tell a drag from a click.
 */
#include "PommelboxUI/Cat/PetView.h"

#include <algorithm>
#include <cmath>

#include "Platform/Views/Bitmap.h"
#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/View.h"
#include "PommelboxUI/Cat/VectorCatRenderer.h"

namespace pommelbox {

namespace {

using platform::views::Color;
using platform::views::Font;
using platform::views::FontWeight;
using platform::views::GraphicsContext;
using platform::views::Path;
using platform::views::Size;

constexpr Color pillFill = Color::sRGB(0.34, 0.23, 0.52, 0.94);
constexpr Font pillFont = Font::system(13, FontWeight::semibold);
// catChange also uses this height for the bands it adds, so the pills and their redraw bands stay
// the same size.
constexpr double pillHeight = 23;

// A pill whose lower-left corner is at (x, y) of the y-up view, its text
// drawn from (x + 8, textY).
void pill(GraphicsContext& c, const std::string& text, double width, double x, double y, double textY,
          double viewHeight) {
  // Turns y-up into canvas y-down: in a view 195 high, a pill at y 170 gets its top at 195 - 170 -
  // 23 = 2.
  c.fill(Path::roundedRect({x, viewHeight - y - pillHeight, width, pillHeight}, 10), pillFill);
  const double textHeight = c.measureText(text, pillFont).height;
  // Puts the bottom of the text line at textY in y-up terms.
  c.drawText(text, {x + 8, viewHeight - textY - textHeight}, pillFont, Color::white);
}

}  // namespace

std::shared_ptr<platform::Window> makePetPanel(platform::WindowServer& server, platform::ScreenRect contentRect) {
  auto panel = server.makeWindow({.frame = contentRect, .style = platform::Window::nonactivatingPanel});
  panel->setCanBecomeKey([] { return false; });
  panel->setCanBecomeMain([] { return false; });
  return panel;
}

// Each view starts with a vector renderer of its own, so a cat can be drawn before any sprite is
// set.
PetView::PetView(Size size) : renderer(std::make_shared<VectorCatRenderer>()), size_(size) {}

void PetView::attach(const std::shared_ptr<platform::Window>& panel) {
  panel_ = panel;
  // Held weakly so the panel's closures do not keep the view alive; once the view is gone, the
  // panel builds an empty view and mouse events are dropped.
  std::weak_ptr<PetView> weak = weak_from_this();
  panel->setContent([weak] {
    const auto view = weak.lock();
    if (!view) return platform::views::EmptyView();
    // Recorded at the moment of building, so setNeedsDisplay compares against what the panel
    // really drew.
    view->built_ = view->shown();
    return view->body();
  });
  panel->setMouseHandler([weak](const platform::Window::MouseEvent& event) {
    if (const auto view = weak.lock()) view->mouse(event);
  });
}

void PetView::setNeedsDisplay() {
  const Shown now = shown();
  // Nothing shown has changed since the last build, so the panel is not asked for a redraw.
  if (built_ && *built_ == now) return;
  const auto panel = panel_.lock();
  if (!panel) return;
  // The view fills a panel of its size; in another it would sit centred.
  const platform::ScreenRect content = panel->contentRect();
  // Sizes must match exactly; otherwise the view's coordinates would not be the panel's, and the
  // whole panel is redrawn.
  const bool fills = content.width == size_.width && content.height == size_.height;
  // A partial redraw needs an earlier build, a view that fills the panel and a region from
  // catChange; every other case redraws the whole panel.
  if (const auto changed = built_ && fills ? catChange(*built_, now) : std::nullopt)
    panel->setNeedsDisplay(*changed);
  else
    panel->setNeedsDisplay();
}

std::optional<platform::views::Rect> PetView::catChange(const Shown& before, const Shown& after) {
  using platform::views::Rect;
  // Only the drawn cat moved or turned: what changed lies where it was drawn
  // and where it is drawn now.
  const auto same = [](Shown s) {
    // Resets the values the cat's movement may change, so the comparison below only tests the
    // sprite, renderer, badge, keep-awake flag and size.
    s.pose = CatPose::sitting;
    s.phase = 0;
    s.facingRight = true;
    return s;
  };
  // With no renderer, with a sprite shown, or with any other change, no region is given and the
  // whole panel is redrawn.
  if (!after.renderer || after.sprite || !(same(before) == same(after))) return std::nullopt;
  const Rect cat = catRect(after.size);
  // Both poses are bounded in the same cat rectangle. When the renderer cannot bound either pose,
  // the whole panel is redrawn.
  const auto was = after.renderer->bounds(before.pose, before.facingRight, cat);
  const auto now = after.renderer->bounds(after.pose, after.facingRight, cat);
  if (!was || !now) return std::nullopt;
  Rect changed = was->united(*now);
  // A pill over the cat is drawn again whole: the drawing cuts no shape at
  // the edge of what changed, where the edge pixels could round otherwise.
  // Each pill lies in a band across the view, a point to spare.
  const double w = after.size.width, h = after.size.height;
  // The badge is drawn at y-up h - 25, so in canvas terms it spans 2 to 25; the band from 1 to 26
  // leaves a point on each side.
  if (after.badge) changed = changed.united({0, 1, w, pillHeight + 2});
  // The keep-awake pill sits at y-up 8, so its canvas top is h - 31; the band starts a point
  // higher and spans 25.
  if (after.keepingAwake) changed = changed.united({0, h - 8 - pillHeight - 1, w, pillHeight + 2});
  return changed;
}

platform::views::Rect PetView::catRect(Size s) {
  // A 200 x 195 view gives a cat 170 high and the rect {0, 25, 200, 170}, the lower part in the
  // y-down canvas.
  const double catHeight = s.height * 170 / 195;
  return {0, s.height - catHeight, s.width, catHeight};
}

bool PetView::changesWithPhase() const { return !sprite_ && renderer && renderer->changesWithPhase(pose); }

PetView::Shown PetView::shown() const {
  // The sprite, badge, keep-awake flag and size always count toward what is shown.
  Shown s{.sprite = sprite_, .badge = badge, .keepingAwake = keepingAwake, .size = size_};
  if (!sprite_ && renderer) {
    s.renderer = renderer;
    s.pose = pose;
    s.facingRight = facingRight;
    // The phase counts only for a pose that moves with it, so a still cat with a growing phase
    // compares equal and costs no redraw.
    if (renderer->changesWithPhase(pose)) s.phase = phase;
  }
  return s;
}

platform::views::View PetView::body() {
  using namespace platform::views;
  std::weak_ptr<PetView> weak = weak_from_this();
  View canvas = Canvas([weak](GraphicsContext& c, Size s) {
                  if (const auto view = weak.lock()) view->draw(c, s);
                }).frame(size_.width, size_.height);
  // A shown sprite lies over everything the view draws itself, a picture
  // as the drawn cat is, read by nobody.
  if (!sprite_) return canvas;
  // The sprite is stretched to the full view size over the canvas, which still draws the pills
  // beneath it.
  return ZStack({canvas, Image(sprite_).resizable().frame(size_.width, size_.height).accessibilityHidden()});
}

void PetView::draw(GraphicsContext& c, Size s) {
  if (!sprite_ && renderer) renderer->draw(c, pose, phase, facingRight, catRect(s));
  if (badge) {
    const double w = c.measureText(*badge, pillFont).width + 16;
    const double y = s.height - 25;
    // Centred, then kept 2 points from the right edge and, winning over that, 2 from the left: in
    // a 200-wide view a 60-wide pill sits at 70, and a pill wider than 196 sits at 2 and overflows
    // to the right.
    const double x = std::max(2.0, std::min(s.width / 2 - w / 2, s.width - w - 2));
    pill(c, *badge, w, x, y, y + 4, s.height);
  }
  if (keepingAwake) {
    const std::string sun = "\u2600";
    const double w = c.measureText(sun, pillFont).width + 16;
    // Sits 35 points in from the right unless it is too wide for that, and then 2 points from the
    // right edge.
    const double x = std::max(2.0, std::min(s.width - 35, s.width - w - 2));
    pill(c, sun, w, x, 8, 12, s.height);
  }
}

void PetView::mouse(const platform::Window::MouseEvent& event) {
  using Kind = platform::Window::MouseEvent::Kind;
  const auto panel = panel_.lock();
  switch (event.kind) {
    case Kind::down:
      startMouse_ = event.location;
      // The panel's origin at the press; the drag moves the panel from here, or from zero when the
      // panel is gone.
      startOrigin_ = panel ? platform::ScreenPoint{panel->frame().x, panel->frame().y} : platform::ScreenPoint{};
      moved_ = false;
      if (onDrag) onDrag(true);
      break;
    case Kind::dragged: {
      const double dx = event.location.x - startMouse_.x, dy = event.location.y - startMouse_.y;
      // Counts as a drag once the offset passes 4 points summed over both axes (dx 3 and dy 2 make
      // 5). moved_ then stays set until the next press.
      if (std::fabs(dx) + std::fabs(dy) > 4) moved_ = true;
      // The new origin is the press origin plus the full offset, so small per-event errors do not
      // add up.
      if (moved_ && panel) panel->setFrameOrigin({startOrigin_.x + dx, startOrigin_.y + dy});
      break;
    }
    case Kind::up:
      if (onDrag) onDrag(false);
      // A drag never pets or feeds, though onDrag(false) has already been sent.
      if (moved_) break;
      // Each release is handled on its own: the first click of a double click (count 1) pets, and
      // the second one feeds.
      if (event.clickCount >= 2) {
        if (onFeed) onFeed();
      } else if (onPet) {
        onPet();
      }
      break;
    case Kind::rightDown:
    case Kind::otherDown:
      // The menu handler gets the whole event, so it can place the menu at the press.
      if (onMenu) onMenu(event);
      break;
  }
}

}  // namespace pommelbox
