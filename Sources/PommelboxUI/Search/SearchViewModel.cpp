/*
 * The files tab's search, driven from the main thread: setQuery() and setActive() lead to
 * runSearch(), which takes a new generation token and then either clears the results or hands a
 * job to `background_`. The job asks the service for at most resultLimit matches with a
 * cancellation test built on that token, and passes them to `deliver_`, which publishes them only
 * if the token is still the newest. The service's state is copied in at creation and again at each
 * change, on the main queue. SearchStatusText::line() turns such a state into the settings card's
 * text.
 */
#include "PommelboxUI/Search/SearchViewModel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Foundation/LocaleFormat.h"
#include "PommelboxCore/Storage/TextRules.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Search/FileOpening.h"
#include "PommelboxUI/Search/SearchService.h"

namespace pommelbox {

std::shared_ptr<SearchViewModel> SearchViewModel::create(Dependencies dependencies) {
  // Copied out first: `dependencies` is moved into the constructor, which only checks the queue
  // and does not keep it.
  const platform::WeakDispatchQueue main = dependencies.mainQueue;
  auto model = std::make_shared<SearchViewModel>(platform::Passkey<SearchViewModel>{}, std::move(dependencies));
  // The state is read before subscribing, so the model starts with the service's state even if no
  // change ever comes.
  model->state_.set(model->service_->state());
  model->stateObserver_ = model->service_->subscribeState(
      [weak = std::weak_ptr<SearchViewModel>(model)](const SearchState& state) {
        // Held weakly, so the subscription does not keep the model alive; after the model is gone
        // a notification does nothing.
        if (const auto self = weak.lock()) self->state_.set(state);
      },
      {.queue = main});
  return model;
}

SearchViewModel::SearchViewModel(platform::Passkey<SearchViewModel>, Dependencies d)
    : service_(std::move(d.service)),
      opener_(std::move(d.opener)),
      pasteboard_(std::move(d.pasteboard)),
      background_(std::move(d.background)),
      deliver_(std::move(d.deliver)) {
  if (!service_ || !opener_ || !pasteboard_ || !background_ || !deliver_ || d.mainQueue.isNull())
    throw std::invalid_argument("the search view model needs its service, opener, pasteboard and queues");
}

void SearchViewModel::setQuery(std::string text) {
  // Returns before taking a token, so retyping the same text leaves a running search and its
  // results alone.
  if (text == query()) return;
  query_.set(std::move(text));
  runSearch();
}

bool SearchViewModel::isSearching() const { return !text_rules::trimmingWhitespace(query()).empty(); }

std::uint64_t SearchViewModel::nextToken() {
  std::lock_guard lock(tokenLock_);
  // Pre-increment, so the first search gets 1 and the initial 0 is never a live token. Searches A
  // and B take 1 and 2; from then on isStale(1) is true and isStale(2) false.
  return ++token_;
}

bool SearchViewModel::isStale(std::uint64_t token) const {
  std::lock_guard lock(tokenLock_);
  return token != token_;
}

void SearchViewModel::runSearch() {
  // Taken even on the clearing path below, so any search still in flight turns stale and its
  // results are dropped.
  const std::uint64_t mine = nextToken();
  if (!isActive_ || !isSearching()) {
    results_.set({});
    selection_.set(0);
    return;
  }
  // The query is captured by value: it may change on the main thread before the job runs.
  background_([weak = weak_from_this(), text = query(), mine] {
    std::vector<SearchResult> found;
    {
      const auto self = weak.lock();
      if (!self) return;
      // The model is held only while the search runs, not while its
      // results wait for the main queue.
      const std::weak_ptr<SearchViewModel> owner = self;
      found = self->service_->search(text, resultLimit, [owner, mine] {
        const auto model = owner.lock();
        // Reports cancel once the model is gone or a newer token exists.
        return !model || model->isStale(mine);
      });
      // Checked again after the service returns, so results overtaken during the search are never
      // handed to the main queue.
      if (self->isStale(mine)) return;
      self->deliver_([weak, mine, results = std::move(found)]() mutable {
        const auto model = weak.lock();
        // Checked once more on the main queue: a newer search or a deactivation can come between
        // scheduling and running.
        if (!model || model->isStale(mine)) return;
        model->results_.set(std::move(results));
        model->selection_.set(0);
      });
    }
  });
}

void SearchViewModel::setActive(bool active) {
  if (active == isActive_) return;
  isActive_ = active;
  if (!active) {
    (void)nextToken();
    results_.set({});
    selection_.set(0);
    return;
  }
  runSearch();
}

void SearchViewModel::moveSelection(int delta) {
  if (results().empty()) return;
  const long long wanted = static_cast<long long>(selection()) + delta;
  // Widened to long long so selection plus delta cannot overflow int; the early return keeps size
  // - 1 from going below 0. With 3 results and row 1, delta 5 gives 6, clamped to 2; delta -4
  // gives -3, clamped to 0.
  selection_.set(static_cast<int>(std::clamp<long long>(wanted, 0, static_cast<long long>(results().size()) - 1)));
}

void SearchViewModel::select(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < results().size()) selection_.set(index);
}

std::optional<SearchResult> SearchViewModel::selected() const {
  const int i = selection();
  // Empty results with selection 0 give none.
  if (i < 0 || static_cast<std::size_t>(i) >= results().size()) return std::nullopt;
  return results()[static_cast<std::size_t>(i)];
}

// Reads the service directly, on the calling thread, without waiting for a notification.
void SearchViewModel::refreshState() { state_.set(service_->state()); }

void SearchViewModel::open(const SearchResult& result) { opener_->open(result.path); }

void SearchViewModel::reveal(const SearchResult& result) { opener_->reveal(result.path); }

void SearchViewModel::openSelection() {
  if (const auto result = selected()) open(*result);
}

void SearchViewModel::revealSelection() {
  if (const auto result = selected()) reveal(*result);
}

void SearchViewModel::copyPath(const SearchResult& result) {
  // Cleared first so the pasteboard then holds only this path as a string.
  pasteboard_->clearContents();
  pasteboard_->setString(result.path, platform::Pasteboard::typeString);
}

namespace SearchStatusText {

// Tested in a fixed order: Building, Ready, Failed, NeedsPermission; Off and any other case fall
// through to the off text. Failed's reason is not shown. Only Building and Ready show a count.
std::string line(const SearchState& state, std::optional<double> updated, double now, const std::string& locale) {
  using L10n::Key;
  const auto count = [&locale](long long n) { return platform::localeformat::groupedDecimal(n, locale); };
  if (const auto* building = state.as<SearchState::Building>())
    return L10n::t(Key::searchStatusBuilding, count(building->count));
  if (const auto* ready = state.as<SearchState::Ready>()) {
    // `updated` is compared with `now`, both in the same seconds, and with no `updated` the line
    // shows "-".
    const std::string when = updated ? platform::localeformat::relativeDateTime(*updated, now, locale) : "-";
    return L10n::t(Key::searchStatusReady, count(ready->count), when);
  }
  if (state.is<SearchState::Failed>()) return L10n::t(Key::searchStatusFailed);
  if (state.is<SearchState::NeedsPermission>()) return L10n::t(Key::searchStatusNeedsAccess);
  return L10n::t(Key::searchStatusOff);
}

}  // namespace SearchStatusText

}  // namespace pommelbox
