#pragma once
// The model of the drawer's clipboard tab. It mirrors the history (pinned
// entries first) and the favourites, filters both by the drawer's filter
// text, keeps the keyboard selection within the filtered history and carries
// out the tab's actions. A copy back or a new favourite shows a short
// confirmation (the toast) for 1.2 s.
//
// The stores own the data: every change they announce reloads the mirrored
// lists, synchronously. Main thread only. The stores' callbacks, the
// forwarded change signals and the toast timer hold the model weakly, so it
// lives in a shared_ptr (see create()).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/StringSearch.h"
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"

namespace pommelbox {

class ClipboardWatcher;
class NotesSettings;

enum class ClipboardStatus { recording, paused, off, denied };

class ClipboardViewModel : public platform::ObservableObject, public std::enable_shared_from_this<ClipboardViewModel> {
 public:
  // Runs the work once after the delay in seconds.
  using Schedule = std::function<void(double, std::function<void()>)>;

  static constexpr double toastDuration = 1.2;

  // Takes over the stores' change callbacks. Without a favourites store no
  // favourites are offered. `schedule` clears the toast later, on the main
  // queue; required (std::invalid_argument without it).
  static std::shared_ptr<ClipboardViewModel> create(std::shared_ptr<ClipboardHistoryStore> store,
                                                    std::shared_ptr<ClipboardWatcher> watcher,
                                                    std::shared_ptr<NotesSettings> settings,
                                                    std::shared_ptr<ClipboardFavoritesStore> favorites,
                                                    Schedule schedule);

  // Pinned entries, then the others, each group newest first.
  const std::vector<ClipboardEntry>& entries() const { return entries_.get(); }
  const std::vector<ClipboardFavorite>& favorites() const { return favorites_.get(); }
  // An index into the filtered history; only moveSelection() keeps it in
  // range, so it may point past the end after the list shrank.
  int selection() const { return selection_.get(); }
  void setSelection(int index) { selection_.set(index); }
  const std::optional<std::string>& toast() const { return toast_.get(); }

  void reload();
  // Starts folding the texts the filter searches (ignoring case and
  // accents) on other threads, for the tab's first keystroke to find them
  // ready; the tab calls it when it shows. Nothing is folded before. Does
  // nothing while that work runs or when every text is folded.
  void prepareFilter();
  // The filter is trimmed of spaces and tabs (not line breaks) and compared
  // ignoring case and accents; a blank filter lets everything through.
  std::vector<ClipboardEntry> visible(std::string_view filter) const;
  // The same rows as positions in entries(), without copying their texts.
  std::vector<std::size_t> visibleIndices(std::string_view filter) const;
  // Matches on the name, else on the text.
  std::vector<ClipboardFavorite> visibleFavorites(std::string_view filter) const;
  // Clamped to the filtered history, without wrapping around.
  void moveSelection(int delta, std::string_view filter);
  // False when the selection points at no visible row.
  bool activateSelection(std::string_view filter);

  ClipboardStatus status() const;

  void copyBack(const ClipboardEntry& entry);
  void copyBack(const ClipboardFavorite& favorite);
  void togglePin(const ClipboardEntry& entry);
  void remove(const ClipboardEntry& entry);  // the tab's delete
  void clear(bool keepPinned);

  bool supportsFavorites() const { return favoritesStore_ != nullptr; }
  bool isFavorite(const ClipboardEntry& entry) const;
  // Of entries()[index], remembered until either list changes.
  bool isFavorite(std::size_t index) const;
  // The start of entries()[index]'s text that its row shows: trimmed of
  // spaces and line breaks, then its first `characters` user-perceived
  // characters. Remembered while the entry stays.
  const std::string& preview(std::size_t index, std::size_t characters) const;
  void addFavorite(const ClipboardEntry& entry);
  void deleteFavorite(const ClipboardFavorite& favorite);

 public:
  ClipboardViewModel(platform::Passkey<ClipboardViewModel>, std::shared_ptr<ClipboardHistoryStore> store,
                     std::shared_ptr<ClipboardWatcher> watcher, std::shared_ptr<NotesSettings> settings,
                     std::shared_ptr<ClipboardFavoritesStore> favorites, Schedule schedule);
  ~ClipboardViewModel() override;

 private:
  void copyBackText(const std::string& text);
  void showToast(std::string text);
  struct Folding;
  const platform::unicode::FoldedText& folded(std::size_t index) const;
  std::unique_ptr<Folding> pendingFolds() const;
  void foldPending() const;
  void fileFolds(Folding& work) const;
  // Cancels the folding under way and keeps what it finished.
  void stopFolding();

  // Per row of entries(): the history holds up to 20 MiB, and the tab asks
  // for every listed row at every keystroke.
  struct RowFacts {
    std::optional<platform::unicode::FoldedText> folded;
    std::optional<bool> favorite;
    std::optional<std::pair<std::size_t, std::string>> preview;  // by its length in characters
  };

  // The last filter's answer, for the rest of the keystroke: the view, the
  // arrow keys and Return ask with the same filter.
  struct LastFilter {
    std::string needle;
    std::vector<std::size_t> indices;
  };

  platform::Published<std::vector<ClipboardEntry>> entries_{this};
  platform::Published<std::vector<ClipboardFavorite>> favorites_{this};
  platform::Published<int> selection_{this, 0};
  platform::Published<std::optional<std::string>> toast_{this};

  std::shared_ptr<ClipboardHistoryStore> store_;
  std::shared_ptr<ClipboardFavoritesStore> favoritesStore_;
  std::shared_ptr<ClipboardWatcher> watcher_;
  std::shared_ptr<NotesSettings> settings_;
  Schedule schedule_;
  std::vector<platform::Subscription> observers_;
  long long toastToken_ = 0;
  // Beside entries(). A text is folded when a filter first needs it and
  // kept until its entry leaves.
  mutable std::vector<RowFacts> rows_;
  mutable std::optional<LastFilter> lastFilter_;
  // Started by prepareFilter(); finished by the next filter, or cancelled by
  // the next reload.
  mutable std::unique_ptr<Folding> folding_;
};

}  // namespace pommelbox
