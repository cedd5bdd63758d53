#pragma once
// The key to a constructor that must stay public for std::make_shared but
// belongs to the class's own factory: only `Owner` can make a Passkey,
// so only Owner::create() (or whatever Owner lets) can call it.
//
//   class Controller {
//    public:
//     static std::shared_ptr<Controller> create(Dependencies d) {
//       return std::make_shared<Controller>(platform::Passkey<Controller>{}, std::move(d));
//     }
//     Controller(platform::Passkey<Controller>, Dependencies d);
//   };
//
// An empty struct, even a private one, does not do this: anyone may write
// `{}` for it.

namespace platform {

template <class Owner>
class Passkey {
  friend Owner;
  Passkey() = default;
};

}  // namespace platform
