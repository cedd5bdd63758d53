/*
 * Reads the text before the caret through Accessibility: the focused element's selected range
 * gives the caret, and one string-for-range read fetches up to limit units before it.
 */
#include "PommelboxCore/Typo/ScreenTextReading.h"

#include <algorithm>

#include "Platform/Accessibility/Accessibility.h"
#include "PommelboxCore/Focus/FocusedElementReader.h"

namespace pommelbox {

LiveScreenTextReader::LiveScreenTextReader(std::shared_ptr<FocusedElementReader> reader,
                                           std::shared_ptr<platform::Accessibility> accessibility)
    : reader_(std::move(reader)), accessibility_(std::move(accessibility)) {}

std::optional<ScreenSnippet> LiveScreenTextReader::textBeforeCaret(int limit) {
  if (limit <= 0 || !accessibility_->isProcessTrusted()) return std::nullopt;
  const auto element = reader_->focusedElement();
  if (!element) return std::nullopt;
  const auto selection = element->attribute(platform::ax::selectedTextRange).range();
  // A selection of any length, or a caret at 0, gives nothing.
  if (!selection || selection->length != 0 || selection->location <= 0) return std::nullopt;
  const std::int64_t caret = selection->location;
  // The range starts at caret minus limit, clamped to 0, and is as long as the smaller of caret
  // and limit: caret 30 with limit 100 reads units 0 to 30 and reaches the start, while caret 250
  // reads 150 to 250 and does not.
  const platform::AXRange before{std::max<std::int64_t>(caret - limit, 0), std::min<std::int64_t>(caret, limit)};
  const platform::AXResult text = element->parameterizedAttribute(platform::ax::stringForRange, before);
  if (text.text() == nullptr) return std::nullopt;
  return ScreenSnippet{*text.text(), caret - limit <= 0};
}

}  // namespace pommelbox
