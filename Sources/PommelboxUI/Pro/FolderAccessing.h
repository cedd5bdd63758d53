#pragma once
// Write access to a folder for the Finder requests that create items in it.
// A sandboxed app may write only where the user granted it access; the
// work runs inside such a grant, or not at all.

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace pommelbox {

class FolderAccessing {
 public:
  virtual ~FolderAccessing() = default;
  // Runs `body` with access to `folder` (an absolute path); false when it
  // did not run because no grant could be had.
  [[nodiscard]] virtual bool perform(const std::string& folder, const std::function<void()>& body) = 0;

  // The body's result; none when it did not run.
  template <class Body>
  std::optional<std::invoke_result_t<Body&>> performing(const std::string& folder, Body&& body) {
    std::optional<std::invoke_result_t<Body&>> result;
    if (!perform(folder, [&] { result.emplace(body()); })) return std::nullopt;
    return result;
  }
};

// Outside a sandbox: every body runs.
class NoFolderAccess final : public FolderAccessing {
 public:
  [[nodiscard]] bool perform(const std::string&, const std::function<void()>& body) override {
    body();
    return true;
  }
};

}  // namespace pommelbox
