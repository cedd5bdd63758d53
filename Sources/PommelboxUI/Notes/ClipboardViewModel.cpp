#include "PommelboxUI/Notes/ClipboardViewModel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "Platform/Concurrency/ConcurrentPerform.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Storage/TextRules.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/NotesSettings.h"

namespace pommelbox {
namespace {

constexpr platform::unicode::SearchOptions blind{.caseInsensitive = true, .diacriticInsensitive = true};

// The texts a first filter folds are shared out in pieces of about this
// many bytes: a few milliseconds of work each, so that the processors finish
// close together, while a short history is folded on the caller alone.
constexpr std::size_t kFoldPieceBytes = 256 * 1024;

}  // namespace

// The folding of the rows that were not folded when it started. A text's
// fold depends on that text alone, so the rows are cut into pieces, and
// every thread that takes part (the pool's, the one that started the work,
// and the main thread once a filter needs the folds) claims pieces until
// none are left. Each piece writes only its own slots of `folds`. The texts
// are read in place: the list changes only in reload() and the model's
// destruction, and both wait for the work first.
struct ClipboardViewModel::Folding {
  std::vector<std::size_t> rows;
  std::vector<const std::string*> texts;
  std::vector<std::size_t> pieceEnds;  // into rows
  std::vector<std::optional<platform::unicode::FoldedText>> folds;
  std::vector<std::exception_ptr> failures;  // by piece
  std::atomic<std::size_t> nextPiece{0};
  std::atomic<bool> cancelled{false};
  std::thread thread;  // the background start, when there is one

  void runPieces() {
    for (std::size_t piece = 0;
         !cancelled.load(std::memory_order_relaxed) && (piece = nextPiece.fetch_add(1)) < pieceEnds.size();) {
      try {
        for (std::size_t k = piece == 0 ? 0 : pieceEnds[piece - 1]; k < pieceEnds[piece]; ++k) {
          folds[k].emplace(*texts[k], blind);
        }
      } catch (...) {
        failures[piece] = std::current_exception();
      }
    }
  }

  // Returns once every piece is done or, after a cancel, left alone.
  void run() {
    const auto helpers = std::min(pieceEnds.size(), static_cast<std::size_t>(platform::activeProcessorCount()));
    platform::concurrentPerform(helpers, [this](std::size_t) { runPieces(); });
  }
};

std::shared_ptr<ClipboardViewModel> ClipboardViewModel::create(std::shared_ptr<ClipboardHistoryStore> store,
                                                               std::shared_ptr<ClipboardWatcher> watcher,
                                                               std::shared_ptr<NotesSettings> settings,
                                                               std::shared_ptr<ClipboardFavoritesStore> favorites,
                                                               Schedule schedule) {
  auto model = std::make_shared<ClipboardViewModel>(platform::Passkey<ClipboardViewModel>{}, std::move(store),
                                                    std::move(watcher), std::move(settings), std::move(favorites),
                                                    std::move(schedule));
  const std::weak_ptr<ClipboardViewModel> weak = model;
  auto reload = [weak] {
    if (auto self = weak.lock()) self->reload();
  };
  model->store_->onChange = reload;
  if (model->favoritesStore_) model->favoritesStore_->onChange = reload;
  // The status is derived, not published: forwarding these signals at once
  // is what makes the tab redraw when capture is switched, paused or refused.
  auto forward = [weak] {
    if (auto self = weak.lock()) self->objectWillChange().send();
  };
  model->observers_.push_back(model->watcher_->objectWillChange().subscribe(forward, nullptr));
  model->observers_.push_back(model->settings_->objectWillChange().subscribe(forward, nullptr));
  model->reload();
  return model;
}

ClipboardViewModel::ClipboardViewModel(platform::Passkey<ClipboardViewModel>,
                                       std::shared_ptr<ClipboardHistoryStore> store,
                                       std::shared_ptr<ClipboardWatcher> watcher,
                                       std::shared_ptr<NotesSettings> settings,
                                       std::shared_ptr<ClipboardFavoritesStore> favorites, Schedule schedule)
    : store_(std::move(store)),
      favoritesStore_(std::move(favorites)),
      watcher_(std::move(watcher)),
      settings_(std::move(settings)),
      schedule_(std::move(schedule)) {
  if (!schedule_) throw std::invalid_argument("the clipboard view model needs a main-queue schedule");
}

void ClipboardViewModel::reload() {
  // A folding under way stops for the change and goes on over the new list.
  const bool folding = folding_ != nullptr;
  stopFolding();
  std::vector<ClipboardEntry> shown;
  shown.reserve(store_->entries().size());
  for (const ClipboardEntry& entry : store_->entries()) {
    if (entry.pinned) shown.push_back(entry);
  }
  for (const ClipboardEntry& entry : store_->entries()) {
    if (!entry.pinned) shown.push_back(entry);
  }
  // Folds move with their entries (a pin moves a row); an entry whose text
  // is not the one folded is folded again.
  std::unordered_map<platform::Uuid, std::size_t> before;
  for (std::size_t i = 0; i < entries().size(); ++i) before.emplace(entries()[i].id, i);
  std::vector<RowFacts> rows(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto it = before.find(shown[i].id);
    if (it != before.end() && entries()[it->second].text == shown[i].text) {
      rows[i].folded = std::move(rows_[it->second].folded);
      rows[i].preview = std::move(rows_[it->second].preview);
    }
  }
  // In place before the list is published, so that a view redrawn on the
  // change finds the facts of the new list.
  rows_ = std::move(rows);
  lastFilter_.reset();
  entries_.set(std::move(shown));
  favorites_.set(favoritesStore_ ? favoritesStore_->favorites() : std::vector<ClipboardFavorite>{});
  if (folding) prepareFilter();
}

std::vector<ClipboardEntry> ClipboardViewModel::visible(std::string_view filter) const {
  if (text_rules::trimmingWhitespace(filter).empty()) return entries();
  std::vector<ClipboardEntry> shown;
  for (const std::size_t index : visibleIndices(filter)) shown.push_back(entries()[index]);
  return shown;
}

std::vector<std::size_t> ClipboardViewModel::visibleIndices(std::string_view filter) const {
  const std::string_view needle = text_rules::trimmingWhitespace(filter);
  if (lastFilter_ && lastFilter_->needle == needle) return lastFilter_->indices;
  std::vector<std::size_t> shown;
  if (needle.empty()) {
    shown.resize(entries().size());
    std::iota(shown.begin(), shown.end(), std::size_t{0});
  } else {
    const platform::unicode::FoldedText pattern(needle, blind);
    foldPending();
    for (std::size_t i = 0; i < entries().size(); ++i) {
      if (folded(i).contains(pattern)) shown.push_back(i);
    }
  }
  lastFilter_ = LastFilter{std::string(needle), shown};
  return shown;
}

const platform::unicode::FoldedText& ClipboardViewModel::folded(std::size_t index) const {
  std::optional<platform::unicode::FoldedText>& slot = rows_[index].folded;
  if (!slot) slot.emplace(entries()[index].text, blind);
  return *slot;
}

ClipboardViewModel::~ClipboardViewModel() { stopFolding(); }

std::unique_ptr<ClipboardViewModel::Folding> ClipboardViewModel::pendingFolds() const {
  const std::vector<ClipboardEntry>& list = entries();
  if (std::all_of(rows_.begin(), rows_.end(), [](const RowFacts& row) { return row.folded.has_value(); })) {
    return nullptr;
  }
  auto work = std::make_unique<Folding>();
  std::size_t pieceBytes = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (rows_[i].folded) continue;
    work->rows.push_back(i);
    work->texts.push_back(&list[i].text);
    pieceBytes += list[i].text.size();
    if (pieceBytes >= kFoldPieceBytes) {
      work->pieceEnds.push_back(work->rows.size());
      pieceBytes = 0;
    }
  }
  if (work->pieceEnds.empty() || work->pieceEnds.back() != work->rows.size()) {
    work->pieceEnds.push_back(work->rows.size());
  }
  work->folds.resize(work->rows.size());
  work->failures.resize(work->pieceEnds.size());
  return work;
}

void ClipboardViewModel::prepareFilter() {
  if (folding_) return;
  folding_ = pendingFolds();
  if (!folding_) return;
  try {
    folding_->thread = std::thread([work = folding_.get()] { work->run(); });
  } catch (const std::system_error&) {
    // No thread to spare: the first filter does all of it.
  }
}

// Once the work is over, its folds go to their rows: the rows have not
// moved, as only reload() moves them.
void ClipboardViewModel::fileFolds(Folding& work) const {
  for (std::size_t k = 0; k < work.rows.size(); ++k) {
    if (work.folds[k] && !rows_[work.rows[k]].folded) rows_[work.rows[k]].folded = std::move(work.folds[k]);
  }
}

void ClipboardViewModel::stopFolding() {
  if (!folding_) return;
  folding_->cancelled = true;
  if (folding_->thread.joinable()) folding_->thread.join();
  fileFolds(*folding_);
  folding_.reset();
}

// The first filter after the tab showed finishes the background start with
// it; whatever was left (rows added since, or no start at all) is folded
// the same way at once. A failure is the caller's, as it would be folding on
// its own thread.
void ClipboardViewModel::foldPending() const {
  const auto finish = [this](Folding& work) {
    fileFolds(work);
    for (const std::exception_ptr& failure : work.failures) {
      if (failure) std::rethrow_exception(failure);
    }
  };
  if (folding_) {
    const std::unique_ptr<Folding> work = std::move(folding_);
    work->runPieces();
    if (work->thread.joinable()) work->thread.join();
    finish(*work);
  }
  if (const std::unique_ptr<Folding> work = pendingFolds()) {
    work->run();
    finish(*work);
  }
}

std::vector<ClipboardFavorite> ClipboardViewModel::visibleFavorites(std::string_view filter) const {
  const std::string_view needle = text_rules::trimmingWhitespace(filter);
  if (needle.empty()) return favorites();
  std::vector<ClipboardFavorite> shown;
  for (const ClipboardFavorite& favorite : favorites()) {
    if (platform::unicode::contains(favorite.name, needle, blind) ||
        platform::unicode::contains(favorite.text, needle, blind)) {
      shown.push_back(favorite);
    }
  }
  return shown;
}

void ClipboardViewModel::moveSelection(int delta, std::string_view filter) {
  const auto count = static_cast<long long>(visibleIndices(filter).size());
  if (count == 0) {
    selection_.set(0);
    return;
  }
  const long long sum = static_cast<long long>(selection()) + delta;
  selection_.set(sum <= 0 ? 0 : static_cast<int>(std::min(sum, count - 1)));
}

bool ClipboardViewModel::activateSelection(std::string_view filter) {
  const std::vector<std::size_t> shown = visibleIndices(filter);
  const int index = selection();
  if (index < 0 || static_cast<std::size_t>(index) >= shown.size()) return false;
  copyBack(entries()[shown[static_cast<std::size_t>(index)]]);
  return true;
}

ClipboardStatus ClipboardViewModel::status() const {
  if (!settings_->clipboardEnabled.get()) return ClipboardStatus::off;
  if (settings_->clipboardPaused.get()) return ClipboardStatus::paused;
  if (watcher_->access() == ClipboardAccess::denied) return ClipboardStatus::denied;
  return ClipboardStatus::recording;
}

void ClipboardViewModel::copyBack(const ClipboardEntry& entry) { copyBackText(entry.text); }

void ClipboardViewModel::copyBack(const ClipboardFavorite& favorite) { copyBackText(favorite.text); }

// The watcher marks the write as its own, so the history keeps the entry's
// place and time. The write's outcome is not checked: the user sees the
// confirmation either way.
void ClipboardViewModel::copyBackText(const std::string& text) {
  watcher_->restore(text);
  showToast(L10n::t(L10n::Key::clipboardCopied));
}

void ClipboardViewModel::togglePin(const ClipboardEntry& entry) { store_->togglePin(entry.id); }

void ClipboardViewModel::remove(const ClipboardEntry& entry) { store_->remove(entry.id); }

void ClipboardViewModel::clear(bool keepPinned) { store_->clearAll(keepPinned); }

bool ClipboardViewModel::isFavorite(const ClipboardEntry& entry) const {
  return favoritesStore_ && favoritesStore_->contains(entry.text);
}

const std::string& ClipboardViewModel::preview(std::size_t index, std::size_t characters) const {
  auto& slot = rows_[index].preview;
  if (!slot || slot->first != characters) {
    slot.emplace(characters, text_rules::prefixCharacters(
                                 text_rules::trimmingWhitespaceAndNewlines(entries()[index].text), characters));
  }
  return slot->second;
}

bool ClipboardViewModel::isFavorite(std::size_t index) const {
  std::optional<bool>& slot = rows_[index].favorite;
  if (!slot) slot = isFavorite(entries()[index]);
  return *slot;
}

void ClipboardViewModel::addFavorite(const ClipboardEntry& entry) {
  if (!favoritesStore_) return;
  if (favoritesStore_->add(entry.text, std::nullopt)) showToast(L10n::t(L10n::Key::clipboardFavoriteAdded));
}

void ClipboardViewModel::deleteFavorite(const ClipboardFavorite& favorite) {
  if (favoritesStore_) favoritesStore_->remove(favorite.id);
}

// Each toast gets its own full time on screen: an older timer finds a newer
// token and leaves the newer text alone.
void ClipboardViewModel::showToast(std::string text) {
  const long long token = ++toastToken_;
  toast_.set(std::move(text));
  schedule_(toastDuration, [weak = weak_from_this(), token] {
    auto self = weak.lock();
    if (self && self->toastToken_ == token) self->toast_.set(std::nullopt);
  });
}

}  // namespace pommelbox
