#pragma once
// A two-way connection to a value that lives elsewhere: a getter and a setter,
// so a control can read the model and write through its controller. The
// views take it (views::Binding, Platform/Views/Binding.h); settings and
// controllers hand it out (Setting.h, SettingBinding.h) without knowing
// the views.

#include <functional>
#include <memory>
#include <utility>

namespace platform {

template <class T>
class Binding {
 public:
  Binding(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}

  // A binding that always reads `value` and ignores writes (previews, fixed controls).
  static Binding constant(T value) {
    return Binding([v = std::move(value)] { return v; }, [](T) {});
  }
  // A binding over a value it owns; handy in tests and previews.
  static Binding stored(T initial) {
    auto box = std::make_shared<T>(std::move(initial));
    return Binding([box] { return *box; }, [box](T v) { *box = std::move(v); });
  }

  T get() const { return get_(); }
  void set(T value) const { set_(std::move(value)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

}  // namespace platform
