#pragma once
// Tells the drawer that the pointer moved or that the left button went down
// or up, wherever the pointer is and whichever application is in front. No
// event data is passed: the drawer reads the pointer itself when told.
// Throws nothing: a watch the system refuses only never calls back.

#include <functional>

namespace pommelbox {

class PointerWatching {
 public:
  virtual ~PointerWatching() = default;
  virtual void start(bool trackMoves, std::function<void()> onMove, std::function<void()> onDown,
                     std::function<void()> onUp) = 0;
  virtual void stop() = 0;
};

}  // namespace pommelbox
