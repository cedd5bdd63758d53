#pragma once
// The outcome of a call that can fail for a reason worth giving: its value,
// or an `Error` that says why in words and, where the system gave one, by
// its error number. Absence without a reason stays std::optional; exceptions
// stay for construction and programming errors, and for components whose
// design throws an error type of their own.
//
//   [[nodiscard]] Result<std::string> readFile(const std::string& path);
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
// Every function that returns a Result is [[nodiscard]]: a caller acts on
// the failure, or says in a comment why nothing can be done about it.

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace platform {

struct Error {
  std::string message;  // names what failed: "cannot read /a/b: Permission denied"
  int code = 0;         // the errno of the failure; 0 where there is none

  bool operator==(const Error&) const = default;
};

template <class T = void>
using Result = tl::expected<T, Error>;

// The failed form of any Result: `return failure("cannot ...", errno);`.
inline tl::unexpected<Error> failure(std::string message, int code = 0) {
  return tl::unexpected<Error>(Error{std::move(message), code});
}
inline tl::unexpected<Error> failure(Error error) { return tl::unexpected<Error>(std::move(error)); }

}  // namespace platform
