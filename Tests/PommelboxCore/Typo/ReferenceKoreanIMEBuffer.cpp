#include "ReferenceKoreanIMEBuffer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Text/TextCharacters.h"
#include "PommelboxCore/Typo/KoreanSpelling.h"

namespace reference {

using namespace pommelbox;

ReferenceKoreanIMEBuffer::ReferenceKoreanIMEBuffer(KoreanLayoutList layouts) : layouts_(std::move(layouts)) {
  std::erase(layouts_, nullptr);
  if (layouts_.empty()) layouts_.push_back(DubeolsikLayout::shared());
}

ReferenceKoreanIMEBuffer::ReferenceKoreanIMEBuffer(KoreanLayoutRef layout)
    : ReferenceKoreanIMEBuffer(KoreanLayoutList{std::move(layout)}) {}

bool ReferenceKoreanIMEBuffer::hasKey(std::string_view character) const {
  if (character.empty()) return false;
  return std::any_of(layouts_.begin(), layouts_.end(),
                     [character](const KoreanLayoutRef& layout) { return layout->key(character).has_value(); });
}

bool ReferenceKoreanIMEBuffer::append(std::string_view character) {
  if (count_ >= maxKeys || !hasKey(character)) return false;
  keys_.append(character);
  count_ = text::characterCount(keys_);
  return true;
}

std::optional<std::string> ReferenceKoreanIMEBuffer::rollOver(std::string_view character) {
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
  keys_ = whole.substr(split);
  count_ = text::characterCount(keys_);
  return committed;
}

bool ReferenceKoreanIMEBuffer::deleteLast() {
  if (keys_.empty()) return false;
  const auto chars = text::characters(keys_);
  keys_.resize(keys_.size() - chars.back().size());
  count_ = chars.size() - 1;
  return true;
}

std::optional<std::string> ReferenceKoreanIMEBuffer::literal(std::string_view character) const {
  if (primaryLayout()->key(character)) return std::nullopt;
  return primaryLayout()->literal(character);
}

KoreanLayoutRef ReferenceKoreanIMEBuffer::detectedLayout() const { return detectedLayout(keys_); }

KoreanLayoutRef ReferenceKoreanIMEBuffer::detectedLayout(std::string_view keys) const {
  if (layouts_.size() < 2) return primaryLayout();
  for (const KoreanLayoutRef& layout : layouts_) {
    if (HangulComposer::composeUnbrokenText(keys, *layout)) return layout;
  }
  return primaryLayout();
}

std::string ReferenceKoreanIMEBuffer::marked() const { return marked(keys_); }

// The text on the detected layout, composed once on each layout tried; the
// primary one's is composed again only when no layout fits.
std::string ReferenceKoreanIMEBuffer::marked(std::string_view keys) const {
  if (keys.empty()) return {};
  if (layouts_.size() > 1) {
    for (const KoreanLayoutRef& layout : layouts_) {
      if (auto text = HangulComposer::composeUnbrokenText(keys, *layout)) return std::move(*text);
    }
  }
  auto text = HangulComposer::composeText(keys, *primaryLayout());
  return text ? std::move(*text) : std::string(keys);
}

std::string ReferenceKoreanIMEBuffer::commit(bool fixSpelling) {
  std::string text = marked();
  clear();
  return fixSpelling ? KoreanSpelling::fixed(text) : text;
}

std::string ReferenceKoreanIMEBuffer::commitAsTyped() {
  std::string typed = std::move(keys_);
  clear();
  return typed;
}

void ReferenceKoreanIMEBuffer::clear() {
  keys_.clear();
  count_ = 0;
}

}  // namespace reference
