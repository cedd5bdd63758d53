#pragma once
// The drawer's three tabs and its one filter field. The model knows the tab
// shown (remembered across launches, DrawerTabSettings.h), does what a
// switch needs (a memo edit waiting for its save is written first, the
// filter is emptied, the file search runs only while its tab shows), and
// routes the panel's selection keys to the model of the tab shown.
//
// Main thread only.

#include <memory>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxUI/Drawer/DrawerTab.h"
#include "PommelboxUI/Drawer/DrawerTabSettings.h"

namespace pommelbox {

class ClipboardViewModel;
class DrawerViewModel;
class MemosViewModel;
class SearchViewModel;

class DrawerTabsModel final : public platform::ObservableObject {
 public:
  // Opens on the tab remembered in `defaults`; the file search is active
  // only there. The clipboard and memos tabs show `clipboard` and `memos`.
  static std::shared_ptr<DrawerTabsModel> create(const std::shared_ptr<platform::DefaultsDomain>& defaults,
                                                 std::shared_ptr<SearchViewModel> search,
                                                 std::shared_ptr<ClipboardViewModel> clipboard,
                                                 std::shared_ptr<MemosViewModel> memos);
  DrawerTabsModel(platform::Passkey<DrawerTabsModel>, const std::shared_ptr<platform::DefaultsDomain>& defaults,
                  std::shared_ptr<SearchViewModel> search, std::shared_ptr<ClipboardViewModel> clipboard,
                  std::shared_ptr<MemosViewModel> memos);

  DrawerTab tab() const { return tab_.get(); }
  // A real switch only: the tab shown already changes nothing at all.
  void select(DrawerTab tab);

  // Up (-1) and Down (+1), Return (Command held or not): true when the tab
  // shown took the key, false to let it go on to the focused control.
  bool moveSelection(int delta);
  bool activateSelection(bool command);

  const std::shared_ptr<ClipboardViewModel>& clipboard() const { return clipboard_; }
  const std::shared_ptr<MemosViewModel>& memos() const { return memos_; }

  const std::shared_ptr<SearchViewModel>& search() const { return search_; }

 private:
  // The files tab drives its keys only while a search shows.
  bool filesSearching() const;

  // Told of nothing: the tab shown is announced by tab_.
  DrawerTabSettings remembered_;
  platform::Published<DrawerTab> tab_;
  std::shared_ptr<ClipboardViewModel> clipboard_;
  std::shared_ptr<MemosViewModel> memos_;
  std::shared_ptr<SearchViewModel> search_;
};

// The five models the drawer's panel and view are handed; the search,
// clipboard and memos models are the ones the tabs model holds.
struct DrawerContent {
  std::shared_ptr<DrawerViewModel> files;
  std::shared_ptr<SearchViewModel> search;
  std::shared_ptr<DrawerTabsModel> tabs;
  std::shared_ptr<ClipboardViewModel> clipboard;
  std::shared_ptr<MemosViewModel> memos;
};

}  // namespace pommelbox
