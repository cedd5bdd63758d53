/*
 * Keeps the editor's text as UTF-8 bytes, with the selection and marked bounds also in bytes, and
 * converts to UTF-16 offsets only in the public range accessors. Every user edit goes through
 * replace(), which can save the previous text and caret on the undo stack and collapses the
 * selection after the new bytes; changed() then hands the whole text to onTextChange. A
 * composition records one undo step, when it starts, so its later updates and its commit rewrite
 * the marked bytes without new steps. Deleting and moving the caret work on character clusters
 * from unicode::graphemes.
 */
#include "Platform/Views/TextView.h"

#include <algorithm>
#include <utility>

#include "Platform/Foundation/Unicode.h"

namespace platform::views {

namespace {

// The start of the character cluster that ends at `offset`.
std::size_t previousBoundary(const std::string& text, std::size_t offset, std::size_t floor = 0) {
  // Only the bytes [floor, offset) are split, so inside a composition the search never reaches
  // committed text. The last cluster's data pointer minus text.data() is its offset in the whole
  // text: for "ab" with offset 2 the clusters are "a" and "b", giving 1.
  if (offset <= floor) return floor;
  const std::string_view before(text.data() + floor, offset - floor);
  const auto clusters = unicode::graphemes(before);
  return clusters.empty() ? floor : static_cast<std::size_t>(clusters.back().data() - text.data());
}

// The end of the character cluster that starts at `offset`.
std::size_t nextBoundary(const std::string& text, std::size_t offset) {
  // Only the suffix from offset is split, and the first cluster's size is added to offset; at or
  // past the end the result is size(), so callers never index beyond the text.
  if (offset >= text.size()) return text.size();
  const auto clusters = unicode::graphemes(std::string_view(text).substr(offset));
  return clusters.empty() ? text.size() : offset + clusters.front().size();
}

}  // namespace

void TextView::setString(std::string text) {
  text_ = unicode::repairedUtf8(text);
  // No onTextChange call here, because text set by the program is not a user edit; the old undo
  // steps are dropped because they hold snapshots of a different text.
  selectionStart_ = selectionEnd_ = text_.size();
  marked_.reset();
  undo_.clear();
  redo_.clear();
}

TextRange TextView::selectedRange() const {
  const std::size_t from = unicode::utf16Offset(text_, selectionStart_);
  return {from, unicode::utf16Offset(text_, selectionEnd_) - from};
}

void TextView::setSelectedRange(TextRange range) {
  const std::size_t length = unicode::utf16Length(text_);
  const std::size_t from = std::min(range.location, length);
  // from is clamped first, so length - from cannot wrap and to stays within [from, length]: with
  // length 5 and range {3, 10}, from is 3 and to is 5.
  const std::size_t to = std::min(from + std::min(range.length, length - from), length);
  selectionStart_ = unicode::byteOffset(text_, from);
  selectionEnd_ = unicode::byteOffset(text_, to);
}

std::optional<TextRange> TextView::markedRange() const {
  if (!marked_) return std::nullopt;
  const std::size_t from = unicode::utf16Offset(text_, marked_->start);
  return TextRange{from, unicode::utf16Offset(text_, marked_->end) - from};
}

std::string TextView::markedText() const {
  return marked_ ? text_.substr(marked_->start, marked_->end - marked_->start) : std::string();
}

void TextView::replace(std::size_t from, std::size_t to, std::string_view with, bool recordUndo) {
  // The step holds the whole text before the edit and the caret start; any newly recorded edit
  // empties redo_, so redo only replays undos that follow one another.
  if (recordUndo && allowsUndo) {
    undo_.push_back({text_, selectionStart_});
    redo_.clear();
  }
  text_.replace(from, to - from, with);
  selectionStart_ = selectionEnd_ = from + with.size();
}

void TextView::changed() {
  if (onTextChange) onTextChange(text_);
}

void TextView::insertText(std::string_view text) {
  const std::string clean = unicode::repairedUtf8(text);
  // Committing a composition records no step, because setMarkedText saved one when the composition
  // began.
  if (marked_) {
    const Marked m = *marked_;
    marked_.reset();
    // The composition's own step already holds the text before it.
    replace(m.start, m.end, clean, false);
  } else {
    // Inserting nothing at a caret records no step and calls nothing.
    if (clean.empty() && selectionStart_ == selectionEnd_) return;
    replace(selectionStart_, selectionEnd_, clean, true);
  }
  changed();
}

void TextView::setMarkedText(std::string_view text) {
  const std::string clean = unicode::repairedUtf8(text);
  std::size_t from = selectionStart_;
  std::size_t to = selectionEnd_;
  // Only the first update of a composition records undo. An empty update with no composition
  // returns early and changes nothing.
  const bool starting = !marked_;
  if (marked_) {
    from = marked_->start;
    to = marked_->end;
  } else if (clean.empty()) {
    return;
  }
  replace(from, to, clean, starting);
  // An empty update removes the marked bytes and ends the composition; otherwise the marked range
  // covers exactly the new bytes, so from 4 with 3 bytes gives [4, 7).
  if (clean.empty()) {
    marked_.reset();
  } else {
    marked_ = Marked{from, from + clean.size()};
  }
  changed();
}

void TextView::unmarkText() { marked_.reset(); }

void TextView::discardMarkedText() {
  if (!marked_) return;
  const Marked m = *marked_;
  marked_.reset();
  // This erases directly instead of calling replace, so there is no undo step and no onTextChange.
  text_.erase(m.start, m.end - m.start);
  selectionStart_ = selectionEnd_ = m.start;
}

void TextView::deleteBackward() {
  if (marked_) {
    // This erase also skips replace and records no step; when it reaches the marked start, the
    // composition ends.
    const std::size_t start = previousBoundary(text_, marked_->end, marked_->start);
    text_.erase(start, marked_->end - start);
    selectionStart_ = selectionEnd_ = start;
    if (start == marked_->start) {
      marked_.reset();
    } else {
      marked_->end = start;
    }
    changed();
    return;
  }
  if (selectionStart_ != selectionEnd_) {
    replace(selectionStart_, selectionEnd_, {}, true);
  } else {
    if (selectionStart_ == 0) return;
    replace(previousBoundary(text_, selectionStart_), selectionStart_, {}, true);
  }
  changed();
}

void TextView::deleteForward() {
  // Accepting the composition first means the marked bounds never need to follow these edits or
  // moves.
  unmarkText();
  if (selectionStart_ != selectionEnd_) {
    replace(selectionStart_, selectionEnd_, {}, true);
  } else {
    if (selectionEnd_ >= text_.size()) return;
    replace(selectionStart_, nextBoundary(text_, selectionStart_), {}, true);
  }
  changed();
}

void TextView::moveLeft() {
  unmarkText();
  // A selection collapses to its start without moving further; a caret steps back one cluster.
  const std::size_t to = selectionStart_ != selectionEnd_ ? selectionStart_ : previousBoundary(text_, selectionStart_);
  selectionStart_ = selectionEnd_ = to;
}

void TextView::moveRight() {
  unmarkText();
  const std::size_t to = selectionStart_ != selectionEnd_ ? selectionEnd_ : nextBoundary(text_, selectionEnd_);
  selectionStart_ = selectionEnd_ = to;
}

void TextView::selectAll() {
  unmarkText();
  selectionStart_ = 0;
  selectionEnd_ = text_.size();
}

bool TextView::undo() {
  // The current state moves to redo before the step is restored; the composition is dropped
  // because its byte bounds belong to the text being replaced.
  if (undo_.empty()) return false;
  marked_.reset();
  redo_.push_back({text_, selectionStart_});
  Step step = std::move(undo_.back());
  undo_.pop_back();
  text_ = std::move(step.text);
  selectionStart_ = selectionEnd_ = std::min(step.caret, text_.size());
  changed();
  return true;
}

bool TextView::redo() {
  if (redo_.empty()) return false;
  marked_.reset();
  // This mirrors undo, but it leaves redo_ in place apart from the popped step, so several redos
  // can follow one another.
  undo_.push_back({text_, selectionStart_});
  Step step = std::move(redo_.back());
  redo_.pop_back();
  text_ = std::move(step.text);
  selectionStart_ = selectionEnd_ = text_.size() < step.caret ? text_.size() : step.caret;
  changed();
  return true;
}

}  // namespace platform::views
