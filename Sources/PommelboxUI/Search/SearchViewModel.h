#pragma once
// The drawer's file-name search as the files tab sees it. It owns the
// drawer's one filter text, `query` (the clipboard and memos tabs filter by
// it too), starts a search off the main thread at every change of it while
// active (no debounce), and publishes at most 50 results with a selected
// row; it also mirrors the search service's state for the drawer.
//
// Searches overlap freely: each takes a generation token under a lock, and
// a newer search, a deactivation or the model's end makes an older one stop
// at its next cancellation test and drop what it still delivers. The main
// thread never waits for one.
//
// Main thread only, but for the search itself, which runs through
// `background` and calls the service from there. Every job holds the model
// weakly, so it lives in a shared_ptr (see create()).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Search/QueryEngine.h"
#include "PommelboxUI/Search/SearchState.h"

namespace platform {
class Pasteboard;
}  // namespace platform

namespace pommelbox {

class FileOpening;
class SearchService;

class SearchViewModel : public platform::ObservableObject, public std::enable_shared_from_this<SearchViewModel> {
 public:
  using Scheduler = std::function<void(std::function<void()>)>;

  static constexpr int resultLimit = 50;

  struct Dependencies {
    std::shared_ptr<SearchService> service;
    std::shared_ptr<FileOpening> opener;
    // Where copyPath() writes.
    std::shared_ptr<platform::Pasteboard> pasteboard;
    // Runs a search off the main thread; runs a result's delivery on the
    // main queue. Both required.
    Scheduler background;
    Scheduler deliver;
    // Where the service's state reaches the model; required.
    platform::WeakDispatchQueue mainQueue;
  };

  // Active, with nothing typed; the state is the service's. Throws
  // std::invalid_argument when a dependency is missing.
  static std::shared_ptr<SearchViewModel> create(Dependencies dependencies);

  const std::string& query() const { return query_.get(); }
  // A different text starts a search for it; the same text does nothing.
  void setQuery(std::string text);
  void clear() { setQuery({}); }
  const std::vector<SearchResult>& results() const { return results_.get(); }
  int selection() const { return selection_.get(); }
  const SearchState& state() const { return state_.get(); }
  // Raised by the drawer to put the keyboard focus into its search field;
  // the model itself never changes it.
  std::int64_t focusToken() const { return focusToken_.get(); }
  void raiseFocusToken() { focusToken_.set(focusToken_.get() + 1); }

  // The query, trimmed of spaces and tabs (not line breaks), is not empty.
  bool isSearching() const;
  bool isActive() const { return isActive_; }
  // Inactive, the model drops its results and runs no search; active again,
  // it searches for the query as it stands.
  void setActive(bool active);

  // Clamped to the results, without wrapping around; nothing without results.
  void moveSelection(int delta);
  // An index outside the results changes nothing.
  void select(int index);
  std::optional<SearchResult> selected() const;

  void refreshState();
  void open(const SearchResult& result);
  void reveal(const SearchResult& result);
  void openSelection();
  void revealSelection();
  // The path as plain text, replacing what the pasteboard held.
  void copyPath(const SearchResult& result);

  // Whether a newer search, or a deactivation, came after the one holding
  // `token`. Any thread.
  bool isStale(std::uint64_t token) const;

 public:
  SearchViewModel(platform::Passkey<SearchViewModel>, Dependencies dependencies);

 private:
  void runSearch();
  std::uint64_t nextToken();

  platform::Published<std::string> query_{this};
  platform::Published<std::vector<SearchResult>> results_{this};
  platform::Published<int> selection_{this, 0};
  platform::Published<SearchState> state_{this, SearchState{}};
  platform::Published<std::int64_t> focusToken_{this, 0};

  std::shared_ptr<SearchService> service_;
  std::shared_ptr<FileOpening> opener_;
  std::shared_ptr<platform::Pasteboard> pasteboard_;
  Scheduler background_;
  Scheduler deliver_;
  bool isActive_ = true;
  mutable std::mutex tokenLock_;
  std::uint64_t token_ = 0;  // the newest search's generation
  platform::Subscription stateObserver_;
};

// The one-line status of the search settings card.
namespace SearchStatusText {

// Counts with the locale's grouping; the date relative to `now` in the
// locale's words, "-" without one. `locale` names an ICU locale (the
// user's: platform::localeformat::currentLocale()).
std::string line(const SearchState& state, std::optional<double> updated, double now, const std::string& locale);

}  // namespace SearchStatusText

}  // namespace pommelbox
