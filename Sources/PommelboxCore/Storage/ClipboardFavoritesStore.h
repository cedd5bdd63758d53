#pragma once
// Texts the user chose to keep, each with a short name, in the order added
// (at most 200), in "clipboard-favorites.json", rewritten after every change.
// A change that could not be written stays pending and goes with the next
// write (the next change or a flush); while the file cannot be read, nothing
// replaces it, and its favourites join the list once it can.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Storage/StoreFile.h"

namespace pommelbox {

struct ClipboardFavorite {
  platform::Uuid id;
  std::string name;
  std::string text;
  double createdAt = 0;  // seconds since 1970
  bool operator==(const ClipboardFavorite&) const = default;
};

class ClipboardFavoritesStore {
 public:
  static constexpr const char* fileName = "clipboard-favorites.json";
  static constexpr std::size_t maxCount = 200;
  static constexpr std::size_t nameLimit = 40;  // user-perceived characters

  ClipboardFavoritesStore(std::string fileURL, std::function<double()> now);
  ClipboardFavoritesStore(const ClipboardFavoritesStore&) = delete;
  ClipboardFavoritesStore& operator=(const ClipboardFavoritesStore&) = delete;

  const std::vector<ClipboardFavorite>& favorites() const { return favorites_; }
  std::function<void()> onChange;

  // Nothing when the text is blank, already a favourite, or the list is full.
  std::optional<ClipboardFavorite> add(const std::string& text, const std::optional<std::string>& name);
  void rename(const platform::Uuid& id, std::string_view name);
  void remove(const platform::Uuid& id);  // the design's delete(id:)
  bool contains(std::string_view text) const;

  static std::string defaultName(std::string_view text);

  // Writes a change that an earlier save could not; true when the file holds
  // the list.
  bool flush();
  bool hasUnsavedChanges() const { return file_.hasUnsavedChanges(); }

 private:
  void commit();
  bool save();

  std::vector<ClipboardFavorite> favorites_;
  StoreFile file_;
  std::function<double()> now_;
};

}  // namespace pommelbox
