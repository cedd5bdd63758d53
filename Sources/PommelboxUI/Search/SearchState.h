#pragma once
// The file-search service's state, mirrored by the search view model and its
// status line.

#include <string>
#include <variant>

namespace pommelbox {

struct SearchState {
  // No index: search is off, or the index was removed.
  struct Off {
    bool operator==(const Off&) const = default;
  };
  // A full build runs and no older index is served; entries found so far.
  struct Building {
    long long count = 0;
    bool operator==(const Building&) const = default;
  };
  // An index is in service; its entries when it went into service.
  struct Ready {
    long long count = 0;
    bool operator==(const Ready&) const = default;
  };
  // No index could be put into service; the only reason is "FSEvents".
  struct Failed {
    std::string reason;
    bool operator==(const Failed&) const = default;
  };
  // Search is on but Full Disk Access is missing.
  struct NeedsPermission {
    bool operator==(const NeedsPermission&) const = default;
  };

  std::variant<Off, Building, Ready, Failed, NeedsPermission> value;

  template <class Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }
  template <class Case>
  const Case* as() const {
    return std::get_if<Case>(&value);
  }

  bool operator==(const SearchState&) const = default;
};

}  // namespace pommelbox
