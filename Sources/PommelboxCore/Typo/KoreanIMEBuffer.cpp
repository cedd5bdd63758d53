#include "PommelboxCore/Typo/KoreanIMEBuffer.h"

#include <algorithm>
#include <utility>

#include "PommelboxCore/Text/TextCharacters.h"
#include "PommelboxCore/Typo/KoreanSpelling.h"

namespace pommelbox {
namespace {

// A key that is a character of its own whatever comes before or after it.
bool standsAlone(std::string_view character) {
  return character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80 && character[0] != '\r';
}

bool allStandAlone(std::string_view keys) {
  return std::all_of(keys.begin(), keys.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
}

}  // namespace

KoreanIMEBuffer::KoreanIMEBuffer(KoreanLayoutList layouts) : layouts_(std::move(layouts)) {
  std::erase(layouts_, nullptr);
  if (layouts_.empty()) layouts_.push_back(DubeolsikLayout::shared());
  keys_.reserve(maxKeys);
  compositions_.reserve(layouts_.size());
  for (const KoreanLayoutRef& layout : layouts_) {
    const KoreanLayout::ASCIIKeys* table = layout->asciiKeys();
    asciiKeys_.push_back(table);
    compositions_.emplace_back(layout, maxKeys);
    if (!table) {
      everyLayoutHasATable_ = false;
      continue;
    }
    for (std::size_t c = 0; c < asciiKey_.size() && c < table->size(); ++c) asciiKey_[c] |= (*table)[c].has_value();
  }
}

KoreanIMEBuffer::KoreanIMEBuffer(KoreanLayoutRef layout) : KoreanIMEBuffer(KoreanLayoutList{std::move(layout)}) {}

bool KoreanIMEBuffer::hasKey(std::string_view character) const {
  if (character.empty()) return false;
  const auto byte = static_cast<unsigned char>(character[0]);
  if (character.size() == 1 && byte < asciiKey_.size() && (asciiKey_[byte] || everyLayoutHasATable_)) {
    return asciiKey_[byte];
  }
  for (std::size_t i = 0; i < layouts_.size(); ++i) {
    const KoreanLayout::ASCIIKeys* table = asciiKeys_[i];
    if (table && character.size() == 1 && byte < table->size() ? (*table)[byte].has_value()
                                                               : layouts_[i]->key(character).has_value()) {
      return true;
    }
  }
  return false;
}

bool KoreanIMEBuffer::append(std::string_view character) {
  if (count_ >= maxKeys) return false;
  if (keyByKey_ && standsAlone(character)) {
    const auto byte = static_cast<unsigned char>(character[0]);
    if (!asciiKey_[byte] && (everyLayoutHasATable_ || !hasKey(character))) return false;
    keys_.push_back(character[0]);
    ++count_;
    for (HangulComposer::Composition& composition : compositions_) composition.push(character);
    showComposition();
    return true;
  }
  if (!hasKey(character)) return false;
  keys_.append(character);
  keyByKey_ = false;
  count_ = text::characterCount(keys_);
  refresh();
  return true;
}

std::optional<std::string> KoreanIMEBuffer::rollOver(std::string_view character) {
  if (count_ < maxKeys || !hasKey(character)) return std::nullopt;
  const std::string whole = keys_ + std::string(character);
  const std::string unlimited = marked(whole);
  const std::vector<std::string_view> typed = text::characters(keys_);
  // The fewest keys carried over that leave the text as it would be: the
  // last syllable is still open (a final consonant moves on to a vowel
  // that follows), everything before it is settled. When no split keeps
  // the text, the 40 keys go and the key begins the new word.
  std::size_t split = keys_.size();
  if (marked(keys_) + marked(character) != unlimited) {
    for (std::size_t carried = 1; carried < typed.size(); ++carried) {
      const auto at = static_cast<std::size_t>(typed[typed.size() - carried].data() - keys_.data());
      if (marked(std::string_view(keys_).substr(0, at)) + marked(std::string_view(whole).substr(at)) == unlimited) {
        split = at;
        break;
      }
    }
  }
  std::string committed = marked(std::string_view(keys_).substr(0, split));
  keys_.assign(whole, split);
  count_ = text::characterCount(keys_);
  recompose();
  return committed;
}

bool KoreanIMEBuffer::deleteLast() {
  if (keys_.empty()) return false;
  if (keyByKey_) {
    keys_.pop_back();
    --count_;
    for (HangulComposer::Composition& composition : compositions_) composition.pop();
  } else {
    const auto chars = text::characters(keys_);
    keys_.resize(keys_.size() - chars.back().size());
    count_ = chars.size() - 1;
    // Back to keys that each stand alone: follow them key by key again.
    if (allStandAlone(keys_)) recompose();
  }
  refresh();
  return true;
}

std::optional<std::string> KoreanIMEBuffer::literal(std::string_view character) const {
  if (primaryLayout()->key(character)) return std::nullopt;
  return primaryLayout()->literal(character);
}

void KoreanIMEBuffer::recompose() {
  keyByKey_ = allStandAlone(keys_);
  for (HangulComposer::Composition& composition : compositions_) {
    composition.clear();
    if (!keyByKey_) continue;
    for (std::size_t i = 0; i < keys_.size(); ++i) composition.push(std::string_view(keys_).substr(i, 1));
  }
  refresh();
}

// The first layout, in order, on which the keys compose unbroken; with a
// single layout, or when none does, the primary one's composition, broken
// or not, and the raw keys when it has none.
void KoreanIMEBuffer::refresh() {
  if (!keyByKey_) {
    detected_ = detectedIndex(keys_);
    marked_ = marked(keys_);
    shown_ = Shown::afresh;
    return;
  }
  showComposition();
}

void KoreanIMEBuffer::showComposition() {
  detected_ = 0;
  if (compositions_.size() > 1) {
    for (std::size_t i = 0; i < compositions_.size(); ++i) {
      if (compositions_[i].isComposed() && !compositions_[i].isBroken()) {
        detected_ = i;
        shown_ = Shown::composition;
        return;
      }
    }
  }
  shown_ = !keys_.empty() && compositions_.front().isComposed() ? Shown::composition : Shown::keys;
}

std::size_t KoreanIMEBuffer::detectedIndex(std::string_view keys) const {
  if (layouts_.size() < 2) return 0;
  for (std::size_t i = 0; i < layouts_.size(); ++i) {
    if (HangulComposer::composeUnbrokenText(keys, *layouts_[i])) return i;
  }
  return 0;
}

// The text on the detected layout, composed once on each layout tried; the
// primary one's is composed again only when no layout fits.
std::string KoreanIMEBuffer::marked(std::string_view keys) const {
  if (keys.empty()) return {};
  if (layouts_.size() > 1) {
    for (const KoreanLayoutRef& layout : layouts_) {
      if (auto text = HangulComposer::composeUnbrokenText(keys, *layout)) return std::move(*text);
    }
  }
  auto text = HangulComposer::composeText(keys, *primaryLayout());
  return text ? std::move(*text) : std::string(keys);
}

std::string KoreanIMEBuffer::commit(bool fixSpelling) {
  std::string text = fixSpelling ? KoreanSpelling::fixed(marked()) : std::string(marked());
  clear();
  return text;
}

std::string KoreanIMEBuffer::commitAsTyped() {
  std::string typed = keys_;
  clear();
  return typed;
}

// Keeps the room reserved for keys and text: the next word allocates nothing.
void KoreanIMEBuffer::clear() {
  keys_.clear();
  count_ = 0;
  for (HangulComposer::Composition& composition : compositions_) composition.clear();
  keyByKey_ = true;
  detected_ = 0;
  shown_ = Shown::keys;
  marked_.clear();
}

}  // namespace pommelbox
