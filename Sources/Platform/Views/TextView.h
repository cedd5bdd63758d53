#pragma once
// The editing core of a text control, as the platform's text view is: its
// text, the selection, an input method's marked text and the undo history.
//
// Every text field and editor of a tree has one. A control over a binding
// gets it from its host, which keeps it while the control stays at its place
// and brings it back in line with the binding whenever the binding changed
// underneath (dropping a composition, as replacing a field's text does). A
// view that must keep its own text across rebuilds whatever its owner's
// model says (an editor that must not cut off a composition) keeps one itself
// and shows it with TextEditor(textView).
//
// Offsets and lengths are in UTF-16 units, as the platform counts them in
// its ranges; the selection is a caret when its length is 0. What the user
// does comes in through the host (keys of the focused control, the input
// method's marked and inserted text) and reaches onTextChange with the whole
// new text, marked text included; what the program does with setString()
// and the selection does not.
//
//   auto editor = std::make_shared<TextView>();
//   editor->onTextChange = [model](const std::string& text) { model->edit(text); };
//   editor->setString(model->draft());     // no call back
//   return TextEditor(editor).focused(bind(wantsFocus_));
//
// Main thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Views/Color.h"

namespace platform::views {

struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool operator==(const TextRange&) const = default;
};

class TextView {
 public:
  TextView() = default;
  TextView(const TextView&) = delete;
  TextView& operator=(const TextView&) = delete;

  // The whole text, marked text included.
  const std::string& string() const { return text_; }
  // Replaces the whole text: the marked text and the undo history go, and
  // the caret moves to the end.
  void setString(std::string text);

  TextRange selectedRange() const;
  // Clamped to the text; a bound inside a character moves to its start.
  void setSelectedRange(TextRange range);

  bool hasMarkedText() const { return marked_.has_value(); }
  std::optional<TextRange> markedRange() const;
  std::string markedText() const;

  // Editing, as the user does it; each one that changes the text tells
  // onTextChange.
  // The input method commits `text` (or a paste): it replaces the marked
  // text, else the selection; the caret follows it.
  void insertText(std::string_view text);
  // The input method's composition so far: replaces the marked text, else
  // the selection, and is marked; empty ends the composition with nothing.
  void setMarkedText(std::string_view text);
  // The composition is accepted as it stands (the text does not change).
  void unmarkText();
  // The composition is dropped: its text goes, without telling anyone, as
  // when the program takes the editor away from what the input method had.
  void discardMarkedText();
  // The character before the caret (or the selection); in a composition,
  // the last character of the marked text.
  void deleteBackward();
  void deleteForward();
  void moveLeft();
  void moveRight();
  void selectAll();
  // One step of the history per edit (a composition counts from its start).
  // Answer whether there was one.
  bool undo();
  bool redo();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

  bool allowsUndo = true;
  std::function<void(const std::string&)> onTextChange;

  // How an editor over it draws: its own background (or what lies behind it
  // shows through), the text's colour (none: the label colour) and the
  // room around the text.
  bool drawsBackground = true;
  std::optional<Color> textColor;
  double textInset = 5;

 private:
  struct Step {
    std::string text;
    std::size_t caret = 0;  // bytes
  };
  struct Marked {
    std::size_t start = 0;  // bytes
    std::size_t end = 0;
  };

  // Replaces bytes [from, to) by `with`; the caret ends after it.
  void replace(std::size_t from, std::size_t to, std::string_view with, bool recordUndo);
  void changed();

  std::string text_;
  std::size_t selectionStart_ = 0;  // bytes
  std::size_t selectionEnd_ = 0;
  std::optional<Marked> marked_;
  std::vector<Step> undo_;
  std::vector<Step> redo_;
};

}  // namespace platform::views
