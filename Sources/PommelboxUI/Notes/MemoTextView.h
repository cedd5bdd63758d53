#pragma once
// The plain-text editor of the drawer's memos tab. It keeps a text view of
// its own for its whole life and brings it in line with the memo text its
// owner holds at each render, without ever cutting off an input method's
// composition (Hangul being composed): while marked text exists the text
// view is left alone. It reports every change of its text, composition
// included, and takes the keyboard focus when it first shows and once for
// each new focus token. It reads to assistive technologies as the words of
// the placeholder its owner draws over it while it is empty.
//
// A new draft generation (the owner switched memos under it) is the one
// exception: the composition belonged to the memo left, so it ends there
// and the new text shows at once, rather than the next keystroke writing the
// old memo's text into the new one.
//
//   MemoTextView editor;   // kept by the owning component
//   editor.body(model->draft(), model->focusToken(), model->draftGeneration(),
//               [model](const std::string& text) { model->edit(text); });
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Views/View.h"

namespace platform::views {
class TextView;
}

namespace pommelbox {

namespace views = platform::views;

class MemoTextView {
 public:
  MemoTextView();
  MemoTextView(const MemoTextView&) = delete;
  MemoTextView& operator=(const MemoTextView&) = delete;

  // The editor for this render.
  views::View body(const std::string& text, std::int64_t focusToken, std::int64_t draftGeneration,
                   std::function<void(const std::string&)> onChange);

 private:
  // What survives the renders besides the text view: the last focus
  // request honoured and whether the editor wants the focus now.
  struct Coordinator {
    std::function<void(const std::string&)> onChange;
    std::int64_t focusToken = 0;
    std::int64_t draftGeneration = 0;
    bool wantsFocus = true;  // a new editor takes the focus
  };

  std::shared_ptr<views::TextView> textView_;
  std::shared_ptr<Coordinator> coordinator_;
  bool made_ = false;
};

}  // namespace pommelbox
