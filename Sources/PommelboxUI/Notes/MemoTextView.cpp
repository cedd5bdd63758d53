/*
 * Builds the memo editor around one text view, made in the constructor and reused at every render.
 * body() brings that view in line with the owner's text, focus token and draft generation. A
 * shared Coordinator carries the change callback and the focus wish, and the text view's callback
 * and the focus binding reach it through weak pointers.
 */
#include "PommelboxUI/Notes/MemoTextView.h"

#include <utility>

#include "Platform/Foundation/Unicode.h"
#include "Platform/Views/TextView.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

MemoTextView::MemoTextView()
    : textView_(std::make_shared<views::TextView>()), coordinator_(std::make_shared<Coordinator>()) {
  // Plain text on the owner's background, white, with room around it.
  textView_->allowsUndo = true;
  textView_->drawsBackground = false;
  textView_->textColor = views::Color::white;
  textView_->textInset = 4;
  // onChange is read at call time, so each render's newest callback is the one used.
  textView_->onTextChange = [weak = std::weak_ptr<Coordinator>(coordinator_)](const std::string& text) {
    const auto coordinator = weak.lock();
    if (coordinator && coordinator->onChange) coordinator->onChange(text);
  };
}

views::View MemoTextView::body(const std::string& text, std::int64_t focusToken, std::int64_t draftGeneration,
                               std::function<void(const std::string&)> onChange) {
  Coordinator& c = *coordinator_;
  c.onChange = std::move(onChange);
  // The first render takes the text and tokens as given; wantsFocus already starts true, so the
  // editor takes the focus.
  if (!made_) {
    made_ = true;
    textView_->setString(text);
    c.focusToken = focusToken;
    c.draftGeneration = draftGeneration;
  } else {
    if (draftGeneration != c.draftGeneration) {
      c.draftGeneration = draftGeneration;
      // The composition was the other memo's: it goes without a word.
      textView_->discardMarkedText();
    }
    // While marked text exists, replacing the string would break the composition, so syncing waits
    // for it to end. After a replace the caret goes to the end, measured in UTF-16 units.
    if (!textView_->hasMarkedText() && textView_->string() != text) {
      textView_->setString(text);
      textView_->setSelectedRange({platform::unicode::utf16Length(textView_->string()), 0});
    }
    if (focusToken != c.focusToken) {
      c.focusToken = focusToken;
      c.wantsFocus = true;
    }
  }
  std::weak_ptr<Coordinator> weak = coordinator_;
  const views::View editor = views::TextEditor(textView_).accessibilityLabel(L10n::t(L10n::Key::memoEditorPlaceholder));
  // A longer text scrolls inside the editor's frame.
  return views::ScrollView(editor.focusEffectDisabled().focused(views::Binding<bool>(
      [weak] {
        const auto coordinator = weak.lock();
        return coordinator && coordinator->wantsFocus;
      },
      [weak](bool focused) {
        if (const auto coordinator = weak.lock()) coordinator->wantsFocus = focused;
      })));
}

}  // namespace pommelbox
