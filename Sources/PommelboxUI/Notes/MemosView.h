#pragma once
// The drawer's memos tab: a button that starts a new memo, the memos that
// match the drawer's filter, the memo editor, and a notice when an edit was
// cut at the length limit. Deleting a memo asks first. Every action goes to
// the memos model; the view keeps only the memo whose deletion waits for
// its answer, and its editor.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Views/Component.h"
#include "PommelboxCore/Storage/MemoStore.h"
#include "PommelboxUI/Notes/DrawerTabContext.h"
#include "PommelboxUI/Notes/MemoTextView.h"

namespace pommelbox {

class MemosViewModel;

class MemosView final : public platform::views::Component {
 public:
  static constexpr double listMaxHeight = 120;
  static constexpr double editorMinHeight = 80;
  static constexpr const char* editorIdentifier = "memos.editor";

  // `query` reads the drawer's filter text as typed, at each render.
  MemosView(std::shared_ptr<MemosViewModel> model, std::function<std::string()> query, DrawerTabContext context);

  platform::views::View body() override;

  // The identifier of a memo's row.
  static std::string rowIdentifier(const Memo& memo);

 private:
  platform::views::View row(const Memo& memo, bool selected);
  platform::views::View editor();
  platform::views::Alert deleteAlert();

  std::shared_ptr<MemosViewModel> model_;
  std::function<std::string()> query_;
  DrawerTabContext context_;
  std::optional<Memo> deleting_;  // the memo whose deletion waits for an answer
  MemoTextView editor_;
};

}  // namespace pommelbox
