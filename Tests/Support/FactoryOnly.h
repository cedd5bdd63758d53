#pragma once
// Whether code other than a class could build one past its make(), by
// writing `{}` for the key its public constructor takes. Meant for
// `static_assert(!...)` beside the class's tests; an empty Token struct,
// private or not, lets anyone through.

#include <utility>

namespace testing_support {

template <class T, class... Arguments>
concept BuildableWithoutItsFactory = requires(Arguments&&... arguments) {
  T({}, std::forward<Arguments>(arguments)...);
};

}  // namespace testing_support
