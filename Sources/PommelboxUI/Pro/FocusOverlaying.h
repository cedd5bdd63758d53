#pragma once
// The focus-dimming overlay: darkens every screen but the window the user
// works in. The level is a fraction of full black, kept within range by the
// caller.

namespace pommelbox {

class FocusOverlaying {
 public:
  virtual ~FocusOverlaying() = default;
  // Shows the overlay at `dim`; while shown, only takes the new level.
  virtual void show(double dim) = 0;
  // Takes the level for the overlay shown now or shown next; shows nothing.
  virtual void update(double dim) = 0;
  virtual void hide() = 0;
};

// Shows nothing: for code that must touch nothing of the
// system, such as a test.
class NoFocusOverlay final : public FocusOverlaying {
 public:
  void show(double) override {}
  void update(double) override {}
  void hide() override {}
};

}  // namespace pommelbox
