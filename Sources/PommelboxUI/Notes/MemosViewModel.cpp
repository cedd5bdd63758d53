/*
 * Mirrors the memo store's list, holds the editor's draft and debounces its writes. create()
 * points the store's change callback at reload(), so each store change republishes memos(). edit()
 * publishes the draft at once and replaces any waiting save. persist() writes the draft, or
 * deletes the memo when the draft is empty. select() and flush() write a waiting save at once,
 * while remove() of the selected memo and the destructor drop it.
 */
#include "PommelboxUI/Notes/MemosViewModel.h"

#include <stdexcept>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/StringSearch.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Storage/TextRules.h"

namespace pommelbox {

std::shared_ptr<MemosViewModel> MemosViewModel::create(std::shared_ptr<MemoStore> store, Schedule schedule) {
  auto model =
      std::make_shared<MemosViewModel>(platform::Passkey<MemosViewModel>{}, std::move(store), std::move(schedule));
  // Held weakly: the callback neither keeps the model alive nor acts once the model is gone.
  model->store_->onChange = [weak = std::weak_ptr<MemosViewModel>(model)] {
    if (auto self = weak.lock()) self->reload();
  };
  model->reload();
  return model;
}

MemosViewModel::MemosViewModel(platform::Passkey<MemosViewModel>, std::shared_ptr<MemoStore> store, Schedule schedule)
    : store_(std::move(store)), schedule_(std::move(schedule)) {
  if (!schedule_) throw std::invalid_argument("the memos view model needs a main-queue schedule");
}

// Saving before the app quits is the owner's flush(); a save still waiting
// here is dropped, as it would find no model anyway.
MemosViewModel::~MemosViewModel() {
  if (pending_) pending_->cancel();
}

void MemosViewModel::reload() { memos_.set(store_->memos()); }

std::vector<Memo> MemosViewModel::visible(std::string_view filter) const {
  // Example: a filter of two spaces, "milk" and a tab searches for "milk"; a filter of only spaces
  // counts as blank and returns every memo.
  const std::string_view needle = text_rules::trimmingWhitespace(filter);
  if (needle.empty()) return memos();
  std::vector<Memo> shown;
  for (const Memo& memo : memos()) {
    if (platform::unicode::contains(memo.body, needle, {.caseInsensitive = true, .diacriticInsensitive = true})) {
      shown.push_back(memo);
    }
  }
  return shown;
}

void MemosViewModel::select(std::optional<platform::Uuid> id) {
  if (id == selectedID()) return;
  // The waiting save is the left memo's, so it must run before selectedID_ changes, because
  // persist() writes to the current selection.
  if (pending_) {
    cancelPendingSave();
    persist();
  }
  selectedID_.set(id);
  std::optional<Memo> memo;
  if (id) memo = store_->memo(*id);
  draft_.set(memo ? memo->body : std::string());
  limitReached_.set(false);
  draftGeneration_.set(draftGeneration() + 1);
}

void MemosViewModel::edit(std::string_view text) {
  // With nothing selected, the first non-empty text creates an empty memo; the text itself reaches
  // the store through the save below.
  if (!selectedID()) {
    if (text.empty()) return;
    selectedID_.set(store_->create("").id);
  }
  // A character takes at least one byte, so a text this short cannot be over
  // the limit and needs no counting.
  const bool over = text.size() > MemoStore::maxLength && platform::unicode::graphemeCount(text) > MemoStore::maxLength;
  draft_.set(over ? text_rules::prefixCharacters(text, MemoStore::maxLength) : std::string(text));
  limitReached_.set(over);

  // Each edit replaces the save still waiting, so a burst of typing is written once, saveDelay
  // (0.5 s) after its last keystroke.
  cancelPendingSave();
  auto item = platform::WorkItem::make([weak = weak_from_this()] {
    if (auto self = weak.lock()) {
      self->pending_.reset();
      self->persist();
    }
  });
  pending_ = item;
  schedule_(saveDelay, std::move(item));
}

void MemosViewModel::flush() {
  if (!pending_) return;
  cancelPendingSave();
  persist();
}

// The id is copied first: `memo` may be an element of memos(), which the
// store's change callback replaces.
void MemosViewModel::togglePin(const Memo& memo) {
  const platform::Uuid id = memo.id;
  store_->togglePin(id);
}

void MemosViewModel::remove(const Memo& memo) {
  const platform::Uuid id = memo.id;
  // The selected memo's waiting save is dropped and the editor cleared before the store removes
  // it, so no later save writes to the removed id.
  if (id == selectedID()) {
    cancelPendingSave();
    selectedID_.set(std::nullopt);
    draft_.set(std::string());
    draftGeneration_.set(draftGeneration() + 1);
  }
  store_->remove(id);
}

void MemosViewModel::cancelPendingSave() {
  if (!pending_) return;
  pending_->cancel();
  pending_.reset();
}

void MemosViewModel::persist() {
  const std::optional<platform::Uuid> id = selectedID();
  if (!id) return;
  // A draft erased to nothing deletes its memo and leaves the editor ready for a new one;
  // otherwise the whole draft replaces the memo's body.
  if (draft().empty()) {
    selectedID_.set(std::nullopt);
    store_->remove(*id);
    return;
  }
  store_->update(*id, draft());
}

}  // namespace pommelbox
