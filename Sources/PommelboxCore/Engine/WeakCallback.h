#pragma once
// Binds a boolean operation of an object that someone else owns, held
// weakly: once the object is gone the callback answers false. The app hands
// the engine its input-method controller's language toggle and
// select-if-preferred this way.

#include <functional>
#include <memory>

namespace pommelbox {

template <class T>
std::function<bool()> weakCallback(const std::shared_ptr<T>& owner, bool (T::*operation)()) {
  return [weak = std::weak_ptr<T>(owner), operation] {
    const auto strong = weak.lock();
    return strong ? ((*strong).*operation)() : false;
  };
}

}  // namespace pommelbox
