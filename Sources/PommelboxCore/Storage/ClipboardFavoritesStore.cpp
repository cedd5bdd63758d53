/*
 * Keeps the favourites in memory and in a private JSON file under "favorites", each as id, name,
 * text and an encoded creation date. Every change goes through commit, which saves and then calls
 * onChange. Before writing, save merges in the file's list if the file could not be read when the
 * store was built. flush repeats a pending save and calls onChange only if that merge altered the
 * list.
 */
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"

#include <algorithm>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Storage/StoreCoding.h"
#include "PommelboxCore/Storage/TextRules.h"

namespace pommelbox {

void to_json(platform::json::Value& j, const ClipboardFavorite& f) {
  j = {{"id", f.id.string()}, {"name", f.name}, {"text", f.text}, {"createdAt", json_dates::encode(f.createdAt)}};
}

namespace {

ClipboardFavorite favoriteFromJSON(const platform::json::ObjectReader& r) {
  return ClipboardFavorite{store_coding::uuid(r, "id"), r.text("name"), r.text("text"),
                           json_dates::read(r, "createdAt")};
}

}  // namespace

ClipboardFavoritesStore::ClipboardFavoritesStore(std::string fileURL, std::function<double()> now)
    : file_(PrivateJSONFile(std::move(fileURL)), "clipboard favourites"), now_(std::move(now)) {
  file_.load([this](const platform::json::Value& d) {
    favorites_ = store_coding::listFromDocument(d, "favorites", favoriteFromJSON);
  });
}

// Takes the first line that still has text after trimming, cut to nameLimit characters; for
// example "\n  Hello world\n" skips the empty first line and gives "Hello world". If no line has
// text, the whole text, trimmed and cut, is used, and that can be empty.
std::string ClipboardFavoritesStore::defaultName(std::string_view text) {
  for (std::string_view line : text_rules::lines(text)) {
    const std::string_view trimmed = text_rules::trimmingWhitespace(line);
    if (!trimmed.empty()) return text_rules::prefixCharacters(trimmed, nameLimit);
  }
  return text_rules::prefixCharacters(text_rules::trimmingWhitespace(text), nameLimit);
}

std::optional<ClipboardFavorite> ClipboardFavoritesStore::add(const std::string& text,
                                                              const std::optional<std::string>& name) {
  // The checks run in this order, and each one leaves the list and the file untouched: blank text,
  // then a full list of maxCount, then a text already held.
  if (text_rules::trimmingWhitespaceAndNewlines(text).empty()) return std::nullopt;
  if (favorites_.size() >= maxCount) return std::nullopt;
  if (contains(text)) return std::nullopt;
  std::string label;
  // A name that trims to nothing falls back to the name taken from the text.
  if (name && !text_rules::trimmingWhitespaceAndNewlines(*name).empty()) {
    label = text_rules::prefixCharacters(text_rules::trimmingWhitespaceAndNewlines(*name), nameLimit);
  } else {
    label = defaultName(text);
  }
  ClipboardFavorite favorite{platform::Uuid::random(), std::move(label), text, now_()};
  favorites_.push_back(favorite);
  commit();
  return favorite;
}

void ClipboardFavoritesStore::rename(const platform::Uuid& id, std::string_view name) {
  for (ClipboardFavorite& f : favorites_) {
    if (f.id != id) continue;
    // A blank name leaves the favourite unchanged and writes nothing.
    const std::string_view trimmed = text_rules::trimmingWhitespaceAndNewlines(name);
    if (trimmed.empty()) return;
    f.name = text_rules::prefixCharacters(trimmed, nameLimit);
    commit();
    return;
  }
}

void ClipboardFavoritesStore::remove(const platform::Uuid& id) {
  // Nothing is written or reported when no favourite has this id.
  if (std::erase_if(favorites_, [&](const ClipboardFavorite& f) { return f.id == id; }) == 0) return;
  commit();
}

bool ClipboardFavoritesStore::contains(std::string_view text) const {
  for (const ClipboardFavorite& f : favorites_) {
    // Texts are compared by canonical Unicode equality, so the same text in another normalization
    // form counts as already present.
    if (platform::unicode::canonicallyEqual(f.text, text)) return true;
  }
  return false;
}

void ClipboardFavoritesStore::commit() {
  save();
  if (onChange) onChange();
}

bool ClipboardFavoritesStore::save() {
  if (!file_.isLoaded()) {
    // Favourites added while the file could not be read follow the ones it
    // holds, as far as the list has room and their texts are new.
    file_.load([this](const platform::json::Value& d) {
      // The file's entries come first. Each favourite in memory is appended only while the list
      // holds fewer than maxCount and no entry has a canonically equal text.
      std::vector<ClipboardFavorite> merged = store_coding::listFromDocument(d, "favorites", favoriteFromJSON);
      for (const ClipboardFavorite& f : favorites_) {
        const bool known = std::any_of(merged.begin(), merged.end(), [&f](const ClipboardFavorite& m) {
          return platform::unicode::canonicallyEqual(m.text, f.text);
        });
        if (merged.size() < maxCount && !known) merged.push_back(f);
      }
      favorites_ = std::move(merged);
    });
  }
  // The list is pretty-printed and excluded from backup. commit ignores the result; a failed write
  // stays visible through hasUnsavedChanges.
  return file_.save([&] { return store_coding::listDocument("favorites", favorites_); }, /*excludeFromBackup=*/true,
                    /*pretty=*/true);
}

bool ClipboardFavoritesStore::flush() {
  if (!file_.hasUnsavedChanges()) return true;
  // save is given a copy to compare against because it may merge the file's list into favorites_;
  // onChange fires only when that merge changed the list.
  const std::vector<ClipboardFavorite> before = favorites_;
  const bool saved = save();
  if (favorites_ != before && onChange) onChange();
  return saved;
}

}  // namespace pommelbox
