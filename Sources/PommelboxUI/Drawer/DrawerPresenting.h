#pragma once
// The drawer window as the drawer coordinator drives it. Throws nothing.

#include <optional>

#include "PommelboxCore/Drawer/DrawerGeometry.h"

namespace pommelbox {

class DrawerPresenting {
 public:
  virtual ~DrawerPresenting() = default;
  // True while the drawer is shown or fading in.
  virtual bool isShown() const = 0;
  // The panel's frame in global screen coordinates while shown.
  virtual std::optional<ScreenRect> frame() const = 0;
  virtual void show(DrawerTriggerKind kind, const DrawerScreen& screen, bool focusSearch) = 0;
  // Harmless when already hidden.
  virtual void hide() = 0;
};

}  // namespace pommelbox
