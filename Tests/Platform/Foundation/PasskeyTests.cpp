/*
 * Checks that only Guarded can make a Passkey<Guarded>, so its public constructor that takes one
 * can be reached only through Guarded::make, while an empty public token type guards nothing. The
 * construction checks run at compile time through BuildableWithoutItsFactory.
 */
#include "Platform/Foundation/Passkey.h"

#include <gtest/gtest.h>

#include <memory>

#include "Support/FactoryOnly.h"

namespace platform {
namespace {

class Guarded {
 public:
  // make_shared calls the public constructor, but the key is made here, inside Guarded, the only
  // place allowed to build one.
  static std::shared_ptr<Guarded> make(int value) { return std::make_shared<Guarded>(Passkey<Guarded>{}, value); }
  Guarded(Passkey<Guarded>, int value) : value_(value) {}
  int value() const { return value_; }

 private:
  int value_;
};

struct Open {
  struct Token {};
  Open(Token, int) {}
};

using testing_support::BuildableWithoutItsFactory;
static_assert(BuildableWithoutItsFactory<Open, int>, "an empty token guards nothing");
static_assert(!BuildableWithoutItsFactory<Guarded, int>);
static_assert(!std::is_default_constructible_v<Passkey<Guarded>>);

TEST(Passkey, OnlyTheOwnersFactoryBuildsOne) { EXPECT_EQ(Guarded::make(7)->value(), 7); }

}  // namespace
}  // namespace platform
