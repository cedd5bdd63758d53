#pragma once
// An RAII token for an observation: destroying it (or calling cancel())
// removes the observer. Tokens move, never copy; a default token observes
// nothing.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { cancel(); }

  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  // Ends the observation; once it returns no new delivery starts (one already
  // running on another thread may finish). Idempotent.
  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  bool isActive() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

// The token the observer lists hand out: cancelling it marks `observer`
// inactive (so a delivery already queued skips it) and erases it from
// `owner->*list` under `owner->mutex`. Neither is kept alive by the token.
template <class Owner, class Observer>
Subscription observerRemoval(const std::shared_ptr<Owner>& owner, std::vector<std::shared_ptr<Observer>> Owner::*list,
                             const std::shared_ptr<Observer>& observer) {
  return Subscription([weakOwner = std::weak_ptr<Owner>(owner), weak = std::weak_ptr<Observer>(observer), list] {
    auto gone = weak.lock();
    if (!gone) return;
    gone->active = false;
    if (auto strong = weakOwner.lock()) {
      std::lock_guard lock(strong->mutex);
      std::erase(strong.get()->*list, gone);
    }
  });
}

}  // namespace platform
