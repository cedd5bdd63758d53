#pragma once
// Binds an operation of an object that someone else owns, held weakly:
// once the object is gone the callback does nothing, and a boolean one
// answers false. The app hands the engine its input-method controller's
// language toggle and select-if-preferred this way, and its timers and
// observers what they call.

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

template <class T>
std::function<bool()> weakCallback(const std::shared_ptr<T>& owner, bool (T::*operation)() const) {
  return [weak = std::weak_ptr<T>(owner), operation] {
    const auto strong = weak.lock();
    return strong ? ((*strong).*operation)() : false;
  };
}

template <class T>
std::function<void()> weakCallback(const std::shared_ptr<T>& owner, void (T::*operation)()) {
  return [weak = std::weak_ptr<T>(owner), operation] {
    if (const auto strong = weak.lock()) ((*strong).*operation)();
  };
}

}  // namespace pommelbox
