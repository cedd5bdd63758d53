#pragma once
// The user's choices for file search: whether it is on, the folder that is
// indexed, the folders left out on top of the built-in list and the extra
// folders indexed besides the root. Read once from the defaults at creation
// as they are stored (not cleaned); every setter publishes the new value,
// then writes it through at once.
//
// The settings are read and set on the main thread. The file-search service
// also reads them from its work queue: values() is a consistent copy under a
// lock, brought up to date before anyone hears of a change.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Setting.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class SearchSettings : public platform::ObservableObject {
 public:
  static constexpr const char* enabledKey = "search.enabled";
  static constexpr const char* rootKey = "search.root";
  static constexpr const char* ignoreKey = "search.ignore";
  static constexpr const char* includeKey = "search.include";

  // One consistent reading of all four settings.
  struct Values {
    bool enabled = false;
    std::string root = "/";
    std::vector<std::string> extraIgnore;
    std::vector<std::string> include;
    bool operator==(const Values&) const = default;

    // The built-in ignore list followed by extraIgnore.
    std::vector<std::string> ignore() const;
    // Changes whenever the root, the ignore list or the include list does.
    std::string scopeKey() const;
  };

  // Reads; writes nothing.
  explicit SearchSettings(std::shared_ptr<platform::DefaultsDomain> defaults);

  // Keeps nothing: over a throw-away in-memory domain of its own.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<SearchSettings> ephemeral();

  platform::Setting<bool> enabled;
  // Set: cleaned (blanks trimmed at both ends, trailing "/" removed) and
  // refused unless it is then absolute.
  platform::Setting<std::string> root;
  platform::Setting<std::vector<std::string>> extraIgnore;
  platform::Setting<std::vector<std::string>> include;

  // From any thread.
  Values values() const;
  std::vector<std::string> ignore() const { return values().ignore(); }
  std::string scopeKey() const { return values().scopeKey(); }

  const std::shared_ptr<platform::DefaultsDomain>& defaults() const { return defaults_; }

  void setEnabled(bool on);
  // A path that does not clean to an absolute one changes nothing.
  void setRoot(std::string_view path);
  // Adds no duplicate and no member of the built-in list.
  void addIgnore(std::string_view path);
  // Exact comparison, no cleaning; the list is written even when unchanged.
  void removeIgnore(std::string_view path);
  void addInclude(std::string_view path);
  void removeInclude(std::string_view path);

 private:
  template <class T>
  platform::Subscription mirror(platform::Setting<T>& setting, T Values::*field);

  std::shared_ptr<platform::DefaultsDomain> defaults_;
  mutable std::mutex lock_;
  Values values_;  // guarded by lock_
  std::vector<platform::Subscription> mirrors_;
};

}  // namespace pommelbox
