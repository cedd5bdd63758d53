#pragma once
// The model of the drawer's memos tab. It mirrors the memo store's list,
// knows which memo the editor shows and holds the editor's text. Every
// keystroke is published at once but reaches the store through one
// debounced save, so a burst of typing rewrites the memos file once.
//
// The first non-empty edit with nothing selected creates the memo; a memo
// whose text was erased is deleted when its save runs.
//
// Main thread only. The store's change callback and the waiting save hold
// the model weakly, so it lives in a shared_ptr (see create()).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Storage/MemoStore.h"

namespace platform {
class WorkItem;
}

namespace pommelbox {

class MemosViewModel : public platform::ObservableObject, public std::enable_shared_from_this<MemosViewModel> {
 public:
  // Runs the item once after the delay in seconds, unless it is cancelled
  // first.
  using Schedule = std::function<void(double, std::shared_ptr<platform::WorkItem>)>;

  static constexpr double saveDelay = 0.5;

  // Takes over the store's change callback. `schedule` runs the delayed
  // saves on the main queue; required (std::invalid_argument without it).
  static std::shared_ptr<MemosViewModel> create(std::shared_ptr<MemoStore> store, Schedule schedule);
  ~MemosViewModel() override;

  const std::vector<Memo>& memos() const { return memos_.get(); }
  // Nothing: the editor is ready for a new memo (and the draft is empty).
  const std::optional<platform::Uuid>& selectedID() const { return selectedID_.get(); }
  const std::string& draft() const { return draft_.get(); }
  // The last edit was longer than the store keeps and was cut.
  bool limitReached() const { return limitReached_.get(); }
  // Each increase asks the editor to take keyboard focus.
  std::int64_t focusToken() const { return focusToken_.get(); }
  void setFocusToken(std::int64_t token) { focusToken_.set(token); }
  // Raised whenever the draft becomes another memo's (a selection, the
  // selected memo deleted), never by an edit: the editor then ends a
  // composition in progress, which belonged to the memo left, and shows the
  // new draft.
  std::int64_t draftGeneration() const { return draftGeneration_.get(); }

  void reload();
  // The memos whose body contains the filter (trimmed of spaces and tabs),
  // ignoring case and accents; all of them for a blank filter.
  std::vector<Memo> visible(std::string_view filter) const;
  // A different memo, or nothing for a new one; a waiting save of the memo
  // being left is written first.
  void select(std::optional<platform::Uuid> id);
  // The editor's whole new text.
  void edit(std::string_view text);
  // Writes a waiting save now; nothing when none waits.
  void flush();
  void togglePin(const Memo& memo);
  // The design's delete(_:). Deleting the memo in the editor drops its
  // unsaved text.
  void remove(const Memo& memo);

 public:
  MemosViewModel(platform::Passkey<MemosViewModel>, std::shared_ptr<MemoStore> store, Schedule schedule);

 private:
  void cancelPendingSave();
  void persist();

  platform::Published<std::vector<Memo>> memos_{this};
  platform::Published<std::optional<platform::Uuid>> selectedID_{this};
  platform::Published<std::string> draft_{this};
  platform::Published<bool> limitReached_{this, false};
  platform::Published<std::int64_t> focusToken_{this, 0};
  platform::Published<std::int64_t> draftGeneration_{this, 0};

  std::shared_ptr<MemoStore> store_;
  Schedule schedule_;
  std::shared_ptr<platform::WorkItem> pending_;  // the save that waits, if any
};

}  // namespace pommelbox
