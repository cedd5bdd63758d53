#pragma once
// A Binding for what a controller keeps like a setting behind its own getter
// and setter: a switch it turns on or off, a value it stores and acts on.
// Where the setting itself is at hand, Setting::binding() binds it; this is
// for the controller's pair, which may do more than store:
//
//   Toggle(title, platform::settingBinding(typo, &TypoCorrectionControlling::isEnabled,
//                                          &TypoCorrectionControlling::setEnabled))
//
// `get` and `set` are member functions of the object, or callables taking it
// (a getter that reads a field of a published state). What the setter
// answers (a refusal) is not the binding's business: the control reads the
// getter again at the next redraw and shows what the controller kept.
//
// The object is held weakly, as a setting's binding holds its setting: once
// it is gone the binding reads `fallback` and drops what is written. Used on
// the main thread, like the controls it serves.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "Platform/Foundation/Binding.h"

namespace platform {

template <class Object, class Get, class Set,
          class T = std::remove_cvref_t<std::invoke_result_t<const Get&, const Object&>>>
Binding<T> settingBinding(const std::shared_ptr<Object>& object, Get get, Set set, T fallback = T{}) {
  const std::weak_ptr<Object> weak = object;
  return Binding<T>(
      [weak, get = std::move(get), fallback = std::move(fallback)]() -> T {
        const std::shared_ptr<Object> o = weak.lock();
        return o ? T(std::invoke(get, std::as_const(*o))) : fallback;
      },
      [weak, set = std::move(set)](T value) {
        if (const std::shared_ptr<Object> o = weak.lock()) std::invoke(set, *o, std::move(value));
      });
}

}  // namespace platform
