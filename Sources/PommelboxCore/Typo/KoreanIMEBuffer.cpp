#include "PommelboxCore/Typo/KoreanIMEBuffer.h"

#include <utility>

#include "PommelboxCore/Typo/HangulComposer.h"
#include "PommelboxCore/Typo/KoreanSpelling.h"
#include "PommelboxCore/Typo/TextCharacters.h"

namespace pommelbox {

KoreanIMEBuffer::KoreanIMEBuffer(KoreanLayoutList layouts) : layouts_(std::move(layouts)) {
  std::erase(layouts_, nullptr);
  if (layouts_.empty()) layouts_.push_back(DubeolsikLayout::shared());
}

KoreanIMEBuffer::KoreanIMEBuffer(KoreanLayoutRef layout) : KoreanIMEBuffer(KoreanLayoutList{std::move(layout)}) {}

bool KoreanIMEBuffer::append(std::string_view character) {
  if (count_ >= maxKeys || character.empty()) return false;
  for (const KoreanLayoutRef& layout : layouts_) {
    if (layout->key(character)) {
      keys_.append(character);
      count_ = text::characterCount(keys_);
      return true;
    }
  }
  return false;
}

bool KoreanIMEBuffer::deleteLast() {
  if (keys_.empty()) return false;
  const auto chars = text::characters(keys_);
  keys_.resize(keys_.size() - chars.back().size());
  count_ = chars.size() - 1;
  return true;
}

std::optional<std::string> KoreanIMEBuffer::literal(std::string_view character) const {
  if (primaryLayout()->key(character)) return std::nullopt;
  return primaryLayout()->literal(character);
}

KoreanLayoutRef KoreanIMEBuffer::detectedLayout() const {
  if (layouts_.size() < 2) return primaryLayout();
  for (const KoreanLayoutRef& layout : layouts_) {
    auto result = HangulComposer::compose(keys_, *layout);
    if (result && !result->isBroken()) return layout;
  }
  return primaryLayout();
}

std::string KoreanIMEBuffer::marked() const {
  if (keys_.empty()) return {};
  auto result = HangulComposer::compose(keys_, *detectedLayout());
  return result ? result->text() : keys_;
}

std::string KoreanIMEBuffer::commit(bool fixSpelling) {
  std::string text = marked();
  clear();
  return fixSpelling ? KoreanSpelling::fixed(text) : text;
}

std::string KoreanIMEBuffer::commitAsTyped() {
  std::string typed = std::move(keys_);
  clear();
  return typed;
}

void KoreanIMEBuffer::clear() {
  keys_.clear();
  count_ = 0;
}

}  // namespace pommelbox
