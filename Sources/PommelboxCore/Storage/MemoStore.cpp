/*
 * Keeps memos in memory, pinned first, then most recently modified, then most recently created. It
 * saves them as the "memos" list of a pretty-printed JSON file that is not excluded from backup.
 * Each change edits memos_ and goes through commit, which saves and then calls onChange. save
 * first merges in the file's memos if the file was not read at start, then sorts again. Without a
 * given clock, the wall clock is used.
 */
#include "PommelboxCore/Storage/MemoStore.h"

#include <algorithm>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Storage/StoreCoding.h"
#include "PommelboxCore/Storage/TextRules.h"

namespace pommelbox {

void to_json(platform::json::Value& j, const Memo& m) {
  j = {{"id", m.id.string()},
       {"body", m.body},
       {"createdAt", json_dates::encode(m.createdAt)},
       {"modifiedAt", json_dates::encode(m.modifiedAt)},
       {"pinned", m.pinned}};
}

namespace {

Memo memoFromJSON(const platform::json::ObjectReader& r) {
  return Memo{store_coding::uuid(r, "id"), r.text("body"), json_dates::read(r, "createdAt"),
              json_dates::read(r, "modifiedAt"), r.boolean("pinned")};
}

constexpr std::size_t kTitleLimit = 60;

}  // namespace

// The title is the first line that has text after trimming, cut to kTitleLimit characters; a body
// of only blank lines gives an empty title.
std::string Memo::title() const {
  for (std::string_view line : text_rules::lines(body)) {
    const std::string_view trimmed = text_rules::trimmingWhitespace(line);
    if (!trimmed.empty()) return text_rules::prefixCharacters(trimmed, kTitleLimit);
  }
  return {};
}

MemoStore::MemoStore(std::string fileURL, std::function<double()> now)
    : file_(PrivateJSONFile(std::move(fileURL)), "memos"),
      now_(now ? std::move(now) : std::function<double()>(platform::wallClockNow)) {
  file_.load(
      [this](const platform::json::Value& d) { memos_ = store_coding::listFromDocument(d, "memos", memoFromJSON); });
  sort();
}

void MemoStore::sort() {
  // A stable sort keeps memos that tie on pinned state and both dates in their previous order.
  std::stable_sort(memos_.begin(), memos_.end(), [](const Memo& a, const Memo& b) {
    if (a.pinned != b.pinned) return a.pinned;
    if (a.modifiedAt != b.modifiedAt) return a.modifiedAt > b.modifiedAt;
    return a.createdAt > b.createdAt;
  });
}

void MemoStore::commit() {
  save();
  if (onChange) onChange();
}

bool MemoStore::save() {
  if (!file_.isLoaded()) {
    // Memos made while the file could not be read join the ones it holds.
    file_.load([this](const platform::json::Value& d) {
      std::vector<Memo> kept = store_coding::listFromDocument(d, "memos", memoFromJSON);
      // The file's memos come first and the ones in memory follow; sort then reorders the whole
      // list.
      kept.insert(kept.end(), memos_.begin(), memos_.end());
      memos_ = std::move(kept);
    });
  }
  sort();
  return file_.save([&] { return store_coding::listDocument("memos", memos_); }, /*excludeFromBackup=*/false,
                    /*pretty=*/true);
}

bool MemoStore::flush() {
  if (!file_.hasUnsavedChanges()) return true;
  // Only the count is compared: the merge in save can only add memos, so a new size means onChange
  // is due.
  const std::size_t before = memos_.size();
  const bool saved = save();
  if (memos_.size() != before && onChange) onChange();
  return saved;
}

std::optional<Memo> MemoStore::memo(const platform::Uuid& id) const {
  for (const Memo& m : memos_) {
    if (m.id == id) return m;
  }
  return std::nullopt;
}

Memo MemoStore::create(std::string_view body) {
  const double now = now_();
  // A body longer than maxLength characters is cut here without notice, unlike update, which
  // reports the cut.
  Memo memo{platform::Uuid::random(), text_rules::prefixCharacters(body, maxLength), now, now, false};
  memos_.push_back(memo);
  commit();
  return memo;
}

bool MemoStore::update(const platform::Uuid& id, std::string_view body) {
  const auto it = std::find_if(memos_.begin(), memos_.end(), [&](const Memo& m) { return m.id == id; });
  // An unknown id counts as fitted and changes nothing.
  if (it == memos_.end()) return true;
  bool fitted = true;
  std::string text(body);
  if (platform::unicode::graphemeCount(body) > maxLength) {
    text = text_rules::prefixCharacters(body, maxLength);
    fitted = false;
  }
  // A canonically equal body keeps modifiedAt and writes nothing, yet a body that had to be cut
  // still returns false.
  if (platform::unicode::canonicallyEqual(it->body, text)) return fitted;
  it->body = std::move(text);
  it->modifiedAt = now_();
  commit();
  return fitted;
}

void MemoStore::togglePin(const platform::Uuid& id) {
  for (Memo& m : memos_) {
    if (m.id == id) {
      m.pinned = !m.pinned;
      commit();
      return;
    }
  }
}

void MemoStore::remove(const platform::Uuid& id) {
  if (std::erase_if(memos_, [&](const Memo& m) { return m.id == id; }) == 0) return;
  commit();
}

}  // namespace pommelbox
