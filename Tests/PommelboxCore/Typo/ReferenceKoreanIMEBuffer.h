#pragma once
// A frozen copy of the composition buffer as it was before it composed key
// by key: every view composes all the keys afresh, through the composer's
// whole-sequence functions. The differential tests hold the buffer to it,
// so it must not change with the buffer; the only edits made to the copy
// are its name, its namespace and this note.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Hangul/KoreanLayout.h"

namespace reference {

using pommelbox::KoreanLayoutList;
using pommelbox::KoreanLayoutRef;

class ReferenceKoreanIMEBuffer {
 public:
  static constexpr std::size_t maxKeys = 40;

  // An empty list falls back to Dubeolsik.
  explicit ReferenceKoreanIMEBuffer(KoreanLayoutList layouts);
  explicit ReferenceKoreanIMEBuffer(KoreanLayoutRef layout);

  const std::string& keys() const { return keys_; }
  const KoreanLayoutList& layouts() const { return layouts_; }
  bool isEmpty() const { return keys_.empty(); }
  bool isFull() const { return count_ >= maxKeys; }
  const KoreanLayoutRef& primaryLayout() const { return layouts_.front(); }

  // Accepts a character that is a Hangul key on any of the layouts, while
  // fewer than 40 are held.
  bool append(std::string_view character);
  bool deleteLast();
  // For a key that finds the buffer full: a word longer than the buffer
  // goes on in a new one. Answers the text to commit now, and keeps the
  // keys of the syllable still being composed, followed by `character`, so
  // that the committed text and the new composition read as the whole run
  // of keys would without the limit. None, and nothing changes, when the
  // buffer is not full or no layout has a key for the character.
  std::optional<std::string> rollOver(std::string_view character);

  // The symbol a shifted three-set key types on the primary layout, unless
  // the character is a Hangul key there.
  std::optional<std::string> literal(std::string_view character) const;

  // The first layout, in preference order, on which the keys compose without
  // being broken; the primary layout when none does.
  KoreanLayoutRef detectedLayout() const;
  // The composition on the detected layout, or the raw keys when it cannot
  // map them.
  std::string marked() const;

  std::string commit(bool fixSpelling);
  std::string commitAsTyped();
  void clear();

 private:
  bool hasKey(std::string_view character) const;
  KoreanLayoutRef detectedLayout(std::string_view keys) const;
  std::string marked(std::string_view keys) const;

  std::string keys_;
  std::size_t count_ = 0;  // characters in keys_
  KoreanLayoutList layouts_;
};

}  // namespace reference
