#pragma once
// The drawn cat: a plump front-facing cartoon cat in white fur with lavender
// rims, laid out in a design space of 200 x 170 units (y up) and stretched
// into the rectangle it is given. One call draws one whole picture from the
// pose and the seconds since the pose began, so animating is drawing again
// with a growing phase. All it keeps are the pixels of a walking cat's
// parts that only move, let go of once the cat stops walking.

#include <cstddef>
#include <optional>

#include "Platform/Views/Geometry.h"
#include "Platform/Views/GraphicsContext.h"
#include "PommelboxCore/Cat/CatBehavior.h"

namespace pommelbox {

class CatRendering {
 public:
  virtual ~CatRendering() = default;
  // Draws into `context` within `rect` (the canvas's own space, y down);
  // the context's transform, clip and opacity are left as they were.
  virtual void draw(platform::views::GraphicsContext& context, CatPose pose, double phase, bool facingRight,
                    platform::views::Rect rect) = 0;
  // Whether the picture of `pose` differs from one phase to another. A
  // picture that does not is drawn once and left on screen until something
  // else changes; by default every animated pose moves.
  virtual bool changesWithPhase(CatPose pose) const { return animates(pose); }
  // Where a picture of `pose` drawn into `rect` can put ink, at any phase;
  // none when that cannot be said, so anywhere.
  virtual std::optional<platform::views::Rect> bounds(CatPose pose, bool facingRight,
                                                      platform::views::Rect rect) const {
    (void)pose, (void)facingRight, (void)rect;
    return std::nullopt;
  }
};

class VectorCatRenderer final : public CatRendering {
 public:
  static constexpr double designWidth = 200;
  static constexpr double designHeight = 170;

  void draw(platform::views::GraphicsContext& context, CatPose pose, double phase, bool facingRight,
            platform::views::Rect rect) override;
  bool changesWithPhase(CatPose pose) const override;
  std::optional<platform::views::Rect> bounds(CatPose pose, bool facingRight,
                                              platform::views::Rect rect) const override;

  // The bytes of the pixels it keeps now.
  std::size_t keptBytes() const;

 private:
  void drawWalking(platform::views::GraphicsContext& g, double phase);

  struct Layers {
    platform::views::KeptDrawing shadow, figure, paw;
  };
  Layers layers_;
};

}  // namespace pommelbox
