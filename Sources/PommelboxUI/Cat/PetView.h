#pragma once
// The cat's panel and what it shows. PetView draws the current sprite frame
// stretched over the whole view or, without one, the vector cat in the lower
// 170/195 of it, with the badge pill along the top and the keep-awake pill
// near the bottom; it turns the panel's raw mouse events into requests: a
// click pets, a double click feeds, a drag moves the panel, another button
// opens the menu. It decides nothing else: the controller assigns every
// field and asks for redraws.
//
// A redraw is asked of the panel only when what the view shows differs from
// what the panel last built: the phase counts only while the drawn pose
// changes with it, and the cat under a sprite does not count at all. So a
// still cat, however often it is asked, costs the panel nothing. When only
// the drawn cat moved, the panel is told where: the cat's bounds before and
// after, so a display draws that part again and keeps the rest.
//
// makePetPanel makes the borderless panel that never becomes key or main,
// so touching the cat leaves the user's active window active.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/AppKit/Window.h"
#include "Platform/Views/Geometry.h"
#include "PommelboxCore/Cat/CatBehavior.h"

namespace platform::views {
class GraphicsContext;
class View;
struct Bitmap;
}  // namespace platform::views

namespace pommelbox {

class CatAlphaMask;
class CatRendering;

std::shared_ptr<platform::Window> makePetPanel(platform::WindowServer& server, platform::ScreenRect contentRect);

class PetView : public std::enable_shared_from_this<PetView> {
 public:
  explicit PetView(platform::views::Size size);

  // Draws the cat while no sprite is shown; a vector renderer of its own.
  std::shared_ptr<CatRendering> renderer;
  // Set together with the sprite; read by the controller's hit testing.
  const CatAlphaMask* mask = nullptr;
  CatPose pose = CatPose::sitting;
  double phase = 0;
  bool facingRight = true;
  std::optional<std::string> badge;
  bool keepingAwake = false;

  std::function<void()> onFeed;
  std::function<void()> onPet;
  std::function<void(bool)> onDrag;  // true at every press, false at every release
  std::function<void(const platform::Window::MouseEvent&)> onMenu;

  const std::shared_ptr<const platform::views::Bitmap>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<const platform::views::Bitmap> sprite) { sprite_ = std::move(sprite); }

  platform::views::Size size() const { return size_; }
  void setSize(platform::views::Size size) { size_ = size; }

  // Shows the view in `panel` and takes its mouse events.
  void attach(const std::shared_ptr<platform::Window>& panel);
  // The next look at the panel draws the view again, when anything it
  // shows has changed since the panel last built it.
  void setNeedsDisplay();
  // Whether the picture changes as the phase grows: the drawn cat in a pose
  // that moves; never under a sprite.
  bool changesWithPhase() const;

  platform::views::View body();
  // The view's own drawing, beneath a shown sprite: the vector cat (when no
  // sprite is shown) and the pills.
  void draw(platform::views::GraphicsContext& context, platform::views::Size size);
  void mouse(const platform::Window::MouseEvent& event);

 private:
  // What a picture of the view depends on; equal values draw equal pictures.
  struct Shown {
    // Held, so that a picture let go of cannot lend its address to another.
    std::shared_ptr<const platform::views::Bitmap> sprite;
    std::shared_ptr<CatRendering> renderer;
    CatPose pose = CatPose::sitting;
    double phase = 0;
    bool facingRight = true;
    std::optional<std::string> badge;
    bool keepingAwake = false;
    platform::views::Size size;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  // Where the picture changed from `before` to `after` when only the drawn
  // cat did, with the pills shown over it; none for anything else.
  static std::optional<platform::views::Rect> catChange(const Shown& before, const Shown& after);
  // Where the drawn cat goes in a view of `size`: its lower 170/195.
  static platform::views::Rect catRect(platform::views::Size size);

  std::optional<Shown> built_;  // what the panel's content was last built from
  platform::views::Size size_;
  std::shared_ptr<const platform::views::Bitmap> sprite_;
  std::weak_ptr<platform::Window> panel_;
  platform::ScreenPoint startMouse_;
  platform::ScreenPoint startOrigin_;
  bool moved_ = false;
};

}  // namespace pommelbox
