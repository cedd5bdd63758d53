#pragma once
// The drawer's plain-text memos in "memos.json": pinned first, then the most
// recently changed, rewritten whole after every change. A change that could
// not be written stays in memory, pending, and goes with the next write (the
// next change or a flush); while the file cannot be read, nothing replaces
// it, and the memos it holds join the list once it can.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Storage/StoreFile.h"

namespace pommelbox {

class MemoStore;

struct Memo {
  platform::Uuid id;
  std::string body;
  double createdAt = 0;  // seconds since 1970
  double modifiedAt = 0;
  bool pinned = false;

  // The first non-blank line, trimmed, cut to 60 characters; empty when the
  // body has no such line.
  std::string title() const;

  bool operator==(const Memo&) const = default;
};

class MemoStore {
 public:
  static constexpr const char* fileName = "memos.json";
  static constexpr std::size_t maxLength = 50000;  // user-perceived characters

  explicit MemoStore(std::string fileURL, std::function<double()> now = {});
  MemoStore(const MemoStore&) = delete;
  MemoStore& operator=(const MemoStore&) = delete;

  const std::vector<Memo>& memos() const { return memos_; }
  std::function<void()> onChange;

  std::optional<Memo> memo(const platform::Uuid& id) const;
  Memo create(std::string_view body);
  // False exactly when the text was longer than maxLength and was cut.
  bool update(const platform::Uuid& id, std::string_view body);
  void togglePin(const platform::Uuid& id);
  void remove(const platform::Uuid& id);  // the design's delete(id:)

  // Writes a change that an earlier save could not; true when the file holds
  // the list.
  bool flush();
  bool hasUnsavedChanges() const { return file_.hasUnsavedChanges(); }

 private:
  void commit();
  bool save();
  void sort();

  std::vector<Memo> memos_;
  StoreFile file_;
  std::function<double()> now_;
};

}  // namespace pommelbox
