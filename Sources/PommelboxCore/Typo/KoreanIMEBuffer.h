#pragma once
// The input method's composition buffer: the characters typed since the last
// commit, shown as Hangul on whichever of the user's layouts fits them best.
// The typed characters are what it holds, so a word typed on the wrong
// layout, or meant as English, can still be read back exactly as typed.
//
// The text shown is composed as the keys come, on every layout at once, and
// a deleted key is taken back from the state before it: a key costs the
// same however long the word, and typing allocates nothing. The answers are
// those of composing all the keys afresh on each view.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"

namespace pommelbox {

class KoreanIMEBuffer {
 public:
  static constexpr std::size_t maxKeys = 40;

  // An empty list falls back to Dubeolsik.
  explicit KoreanIMEBuffer(KoreanLayoutList layouts);
  explicit KoreanIMEBuffer(KoreanLayoutRef layout);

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
  const KoreanLayoutRef& detectedLayout() const { return layouts_[detected_]; }
  // The composition on the detected layout, or the raw keys when it cannot
  // map them. Valid until the buffer changes.
  std::string_view marked() const {
    switch (shown_) {
      case Shown::composition: return compositions_[detected_].text();
      case Shown::keys: return keys_;
      case Shown::afresh: break;
    }
    return marked_;
  }

  std::string commit(bool fixSpelling);
  std::string commitAsTyped();
  void clear();

 private:
  bool hasKey(std::string_view character) const;
  // The layout and the text for any keys, composed afresh.
  std::size_t detectedIndex(std::string_view keys) const;
  std::string marked(std::string_view keys) const;
  // Sets the compositions to the keys held, and the detected layout and the
  // text shown from them.
  void recompose();
  void refresh();
  // The same while the compositions follow the keys.
  void showComposition();

  std::string keys_;
  std::size_t count_ = 0;  // characters in keys_
  KoreanLayoutList layouts_;
  std::vector<const KoreanLayout::ASCIIKeys*> asciiKeys_;  // of each layout, when it has them
  // One per layout, in order, holding `keys_` while every key typed is a
  // character of its own (one ASCII byte, CR aside: a CR joins a following
  // LF). Other keys, which only a layout of another kind may have, are
  // composed afresh on every change, as they may join the key before.
  std::vector<HangulComposer::Composition> compositions_;
  bool keyByKey_ = true;
  // Characters with a key on some layout, from the layouts' tables; the
  // others are looked up on each layout.
  std::array<bool, 128> asciiKey_{};
  bool everyLayoutHasATable_ = true;
  std::size_t detected_ = 0;  // in layouts_
  // Where the text shown is: the detected layout's composition, the keys
  // held, or `marked_`, composed afresh.
  enum class Shown : std::uint8_t { composition, keys, afresh };
  Shown shown_ = Shown::keys;
  std::string marked_;
};

}  // namespace pommelbox
