#pragma once
// The outcome of a call that can fail for a reason worth giving: its value,
// or an `Error` that says why in words and, where the system gave one, by
// its error number. Absence without a reason stays std::optional; exceptions
// stay for construction and programming errors, and for components whose
// design throws an error type of their own.
//
//   Result<std::string> readFile(const std::string& path);
//
//   const Result<std::string> bytes = files::readFile(path);
//   if (!bytes) return report(bytes.error().message);
//   use(*bytes);
//
//   Result<> save() {
//     if (::rename(from, to) != 0) return failure("cannot rename " + from, errno);
//     return {};
//   }
//
// Result is a [[nodiscard]] type, so every call that returns one is: a
// caller that drops it does not compile under -Werror. A caller acts on the
// failure, or says why nothing can be done about it:
//
//   // Best effort: the staging folder is swept at the next launch anyway.
//   (void)files::removeItem(staging);
//
// Underneath it is a tl::expected<T, Error>, held by value, with that
// type's members (has_value, value, error, *, ->, value_or) and
// comparisons; it moves where the value moves and allocates nothing.

#include <string>
#include <type_traits>
#include <utility>

#include <tl/expected.hpp>

namespace platform {

struct Error {
  std::string message;  // names what failed: "cannot read /a/b: Permission denied"
  int code = 0;         // the errno of the failure; 0 where there is none

  bool operator==(const Error&) const = default;
};

namespace detail {

// What a Result is made from: whatever its expected type is made from,
// other than a Result (which copies or moves).
template <class From, class Result, class Expected>
concept ResultSource = !std::is_same_v<std::remove_cvref_t<From>, Result> && std::is_constructible_v<Expected, From&&>;

}  // namespace detail

template <class T = void>
class [[nodiscard]] Result {
  using Expected = tl::expected<T, Error>;

 public:
  using value_type = T;
  using error_type = Error;

  // Success: the value made by default; for Result<>, success itself.
  Result() = default;
  // A value, `failure(...)`, or anything else the expected type is made
  // from, as implicitly as that type takes it. clang-tidy 14 reads the
  // conditional explicit as none, and takes the constructor for one that
  // hides the copy and move, which ResultSource leaves alone.
  template <detail::ResultSource<Result, Expected> From>
  explicit(!std::is_convertible_v<From&&, Expected>)
      Result(From&& from)  // NOLINT(bugprone-forwarding-reference-overload,google-explicit-constructor)
      : expected_(std::forward<From>(from)) {}

  bool has_value() const noexcept { return expected_.has_value(); }
  explicit operator bool() const noexcept { return expected_.has_value(); }

  // The value; a Result<> has none, and these do not compile for it.
  decltype(auto) value() & { return expected_.value(); }
  decltype(auto) value() const& { return expected_.value(); }
  decltype(auto) value() && { return std::move(expected_).value(); }
  decltype(auto) operator*() & { return *expected_; }
  decltype(auto) operator*() const& { return *expected_; }
  decltype(auto) operator*() && { return *std::move(expected_); }
  auto operator->() { return expected_.operator->(); }
  auto operator->() const { return expected_.operator->(); }
  template <class U>
  T value_or(U&& fallback) const& {
    return expected_.value_or(std::forward<U>(fallback));
  }
  template <class U>
  T value_or(U&& fallback) && {
    return std::move(expected_).value_or(std::forward<U>(fallback));
  }

  Error& error() & { return expected_.error(); }
  const Error& error() const& { return expected_.error(); }
  Error&& error() && { return std::move(expected_).error(); }

  // Equal when both succeeded with equal values, or both failed with equal
  // errors; a Result equals a value it holds, or the failure it holds.
  friend bool operator==(const Result& a, const Result& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a.has_value()) return a.error() == b.error();
    if constexpr (std::is_void_v<T>) {
      return true;
    } else {
      return *a == *b;
    }
  }
  friend bool operator==(const Result& a, const tl::unexpected<Error>& failed) {
    return !a.has_value() && a.error() == failed.value();
  }
  // Against a Result or a failure, the exact matches above are chosen.
  template <class U>
  friend bool operator==(const Result& a, const U& value) {
    return a.has_value() && *a == value;
  }

 private:
  Expected expected_;
};

// The failed form of any Result: `return failure("cannot ...", errno);`.
inline tl::unexpected<Error> failure(std::string message, int code = 0) {
  return tl::unexpected<Error>(Error{std::move(message), code});
}
inline tl::unexpected<Error> failure(Error error) { return tl::unexpected<Error>(std::move(error)); }

}  // namespace platform
