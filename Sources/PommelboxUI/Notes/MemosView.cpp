/*
 * Draws the memos tab: a new-memo button, the filtered memo list, the growing editor, a note once
 * the memo limit is reached, and an alert that confirms each delete. Rows and the editor reach the
 * model through weak pointers, so an action that runs after the model is gone does nothing.
 * deleting_ holds the memo that waits for confirmation, and invalidate() redraws after every
 * change to it.
 */
#include "PommelboxUI/Notes/MemosView.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

MemosView::MemosView(std::shared_ptr<MemosViewModel> model, std::function<std::string()> query,
                     DrawerTabContext context)
    : model_(std::move(model)), query_(std::move(query)), context_(std::move(context)) {
  observe(*model_);
}

// Depends only on the memo's id, so a row keeps it as the list reorders.
std::string MemosView::rowIdentifier(const Memo& memo) { return "memo." + memo.id.string(); }

View MemosView::body() {
  // Without a query function the filter is empty, which lets every memo through.
  const std::vector<Memo> shown = model_->visible(query_ ? query_() : std::string());
  std::vector<View> items;
  // The whole label takes the click, the gap between symbol and words too.
  items.push_back(HStack(VAlign::center, {Spacer(), Button(Label(L10n::t(Key::memoNew), "plus"_symbol).contentShape(),
                                                           [model = model_] {
                                                             // Deselecting starts a new memo, and a new focus
                                                             // token makes the editor take the focus once more,
                                                             // even after it lost it.
                                                             model->select(std::nullopt);
                                                             model->setFocusToken(model->focusToken() + 1);
                                                           })
                                                        .buttonStyle(PlainButtonStyle{})
                                                        .font(TextStyle::callout)}));
  // An empty filtered list leaves out the scroll view entirely.
  if (!shown.empty()) {
    // Read once, so every row compares against the same selection.
    const auto selected = model_->selectedID();
    items.push_back(ScrollView(VStack(HAlign::center, 2,
                                      {ForEach(
                                          shown, [](const Memo& m) { return m.id.string(); },
                                          [this, &selected](const Memo& m) { return row(m, m.id == selected); })}))
                        .frame({.maxHeight = listMaxHeight}));
  }
  items.push_back(Divider());
  // Its place holds whether the list shows, so the editor keeps its focus.
  items.push_back(editor().accessibilityIdentifier(editorIdentifier).id("editor"));
  // The vertical fixed size lets the message wrap to as many lines as it needs.
  if (model_->limitReached())
    items.push_back(
        Text(L10n::t(Key::memoLimitReached)).font(TextStyle::caption).foreground(Color::red).fixedSize(false, true));
  items.push_back(Spacer(0));
  return VStack(HAlign::leading, 8, std::move(items))
      .alert(Binding<bool>([this] { return deleting_.has_value(); },
                           [this](bool presented) {
                             // Any dismissal forgets the pending memo, and invalidate() redraws
                             // either way.
                             if (!presented) deleting_.reset();
                             invalidate();
                           }),
             deleteAlert());
}

View MemosView::row(const Memo& memo, bool selected) {
  const std::string title = memo.title();
  // Without a clock, the time now is taken as 0.
  const std::string when =
      platform::localeformat::relativeDateTime(memo.modifiedAt, context_.now ? context_.now() : 0, context_.locale);
  // Copied so that the menu actions keep the memo exactly as it showed at this render.
  const Memo captured = memo;
  std::weak_ptr<MemosViewModel> weak = model_;
  return HStack(VAlign::center, 8,
                {
                    Image(memo.pinned ? "pin.fill"_symbol : "note.text"_symbol)
                        .foreground(memo.pinned ? Color::accentColor : Color::secondaryLabel)
                        .frame({.width = 18})
                        .accessibilityHidden(),
                    Text(title.empty() ? L10n::t(Key::memoUntitled) : title).lineLimit(1),
                    Spacer(),
                    Text(when).font(TextStyle::caption).foreground(Color::secondaryLabel),
                })
      .padding(EdgeInsets{4, 4, 4, 4})
      .background(
          RoundedRectangle(6, CornerStyle::continuous).fill(selected ? Color::accentColor.opacity(0.18) : Color::clear))
      .contentShape()
      .onTapGesture([weak, id = memo.id] {
        if (const auto model = weak.lock()) model->select(id);
      })
      .contextMenu({
          Button(L10n::t(memo.pinned ? Key::memoUnpin : Key::memoPin),
                 [weak, captured] {
                   if (const auto model = weak.lock()) model->togglePin(captured);
                 }),
          // The memo is taken now: the answer deletes this one whatever the
          // selection or the filter does meanwhile.
          Button(L10n::t(Key::memoDelete),
                 [this, captured] {
                   // Only remembered here; the alert, shown while deleting_ holds a value, asks
                   // before anything is removed.
                   deleting_ = captured;
                   invalidate();
                 }),
      })
      .accessibilityIdentifier(rowIdentifier(memo))
      // The pin is the only sign of a pinned memo, the colour of the one in the editor.
      .modifier(StateInWords{.pinned = memo.pinned, .selected = selected});
}

View MemosView::editor() {
  const std::string& draft = model_->draft();
  // The editor may grow to max(editorMinHeight, screen / 3): with the 900-point default that is
  // 300 points, unless the minimum is larger.
  const double screen = context_.mainScreenHeight ? context_.mainScreenHeight() : 900;
  const Shape shape = RoundedRectangle(8, CornerStyle::continuous);
  std::weak_ptr<MemosViewModel> weak = model_;
  View text = editor_.body(draft, model_->focusToken(), model_->draftGeneration(), [weak](const std::string& value) {
    if (const auto model = weak.lock()) model->edit(value);
  });
  // The sizing copy below ends the draft with a line break so that a trailing empty line still
  // adds height, and it shows a single space when the draft is empty so it keeps one line's
  // height.
  std::vector<View> layers{text};
  // The placeholder shows only on an empty draft and lets clicks through to the editor beneath it.
  if (draft.empty()) {
    layers.push_back(Text(L10n::t(Key::memoEditorPlaceholder))
                         .foreground(Color::white.opacity(0.4))
                         .padding(EdgeInsets{9, 9, 0, 0})
                         .allowsHitTesting(false));
  }
  // The editor grows with its text: an invisible copy of it gives the size.
  return Text(draft.empty() ? std::string(" ") : draft + "\n")
      .opacity(0)
      .padding(9)
      .frame({.maxWidth = infinity, .alignment = Alignment::topLeading})
      .frame({.minHeight = editorMinHeight,
              .maxHeight = std::max(editorMinHeight, screen / 3),
              .alignment = Alignment::topLeading})
      // Its own height within those bounds, not the room the tab offers.
      .fixedSize(false, true)
      .overlay(ZStack(Alignment::topLeading, std::move(layers)), Alignment::topLeading)
      .background(shape.fill(Color::black))
      .overlay(shape.strokeBorder(Color::white.opacity(0.15), 1));
}

// The alert closes (its binding goes false) before a button's action runs:
// the memo travels with the button.
Alert MemosView::deleteAlert() {
  // The cancel button reuses the search-enable cancel string.
  return Alert{L10n::t(Key::memoDeleteConfirmTitle),
               L10n::t(Key::memoDeleteConfirmBody),
               {
                   {L10n::t(Key::memoDeleteConfirmButton),
                    [this, memo = deleting_] {
                      // memo was copied from deleting_ when the alert was built, since deleting_
                      // may already be reset when this action runs.
                      if (memo) model_->remove(*memo);
                      deleting_.reset();
                      invalidate();
                    },
                    ButtonRole::destructive},
                   {L10n::t(Key::searchEnableConfirmCancel),
                    [this] {
                      // Cancelling only forgets the pending memo; nothing is removed.
                      deleting_.reset();
                      invalidate();
                    },
                    ButtonRole::cancel},
               }};
}

}  // namespace pommelbox
