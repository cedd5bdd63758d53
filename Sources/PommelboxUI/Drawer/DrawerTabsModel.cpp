/*
 * Holds the tab shown in tab_ and its remembered copy in remembered_, writing both on each switch.
 * It also hands the panel's selection keys to the model of the tab shown. The one search model is
 * the filter of every tab, and it runs a file search only while the files tab shows.
 */
#include "PommelboxUI/Drawer/DrawerTabsModel.h"

#include <utility>

#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Search/SearchViewModel.h"

namespace pommelbox {

std::shared_ptr<DrawerTabsModel> DrawerTabsModel::create(const std::shared_ptr<platform::DefaultsDomain>& defaults,
                                                         std::shared_ptr<SearchViewModel> search,
                                                         std::shared_ptr<ClipboardViewModel> clipboard,
                                                         std::shared_ptr<MemosViewModel> memos) {
  return std::make_shared<DrawerTabsModel>(platform::Passkey<DrawerTabsModel>{}, defaults, std::move(search),
                                           std::move(clipboard), std::move(memos));
}

DrawerTabsModel::DrawerTabsModel(platform::Passkey<DrawerTabsModel>,
                                 const std::shared_ptr<platform::DefaultsDomain>& defaults,
                                 std::shared_ptr<SearchViewModel> search, std::shared_ptr<ClipboardViewModel> clipboard,
                                 std::shared_ptr<MemosViewModel> memos)
    : remembered_(nullptr, defaults),
      tab_(this, remembered_.lastTab.get()),
      clipboard_(std::move(clipboard)),
      memos_(std::move(memos)),
      search_(std::move(search)) {
  // The file search starts active only when the remembered tab is files.
  search_->setActive(tab() == DrawerTab::files);
}

void DrawerTabsModel::select(DrawerTab tab) {
  // Re-selecting the tab shown returns here, before any flush or clear.
  if (tab == this->tab()) return;
  // The memo being edited is written before the tab changes under it.
  if (memos_) memos_->flush();
  tab_.set(tab);
  remembered_.lastTab.set(tab);
  // The filter is emptied because every tab shares the same query.
  search_->clear();
  search_->setActive(tab == DrawerTab::files);
}

bool DrawerTabsModel::filesSearching() const {
  // Off means the file search is unavailable; the files tab then leaves the keys to the focused
  // control.
  return !search_->state().is<SearchState::Off>() && search_->isSearching();
}

bool DrawerTabsModel::moveSelection(int delta) {
  switch (tab()) {
    case DrawerTab::memos: return false;
    case DrawerTab::files:
      if (!filesSearching()) return false;
      search_->moveSelection(delta);
      return true;
    case DrawerTab::clipboard:
      if (!clipboard_) return false;
      // The clipboard moves within the entries that match the current query.
      clipboard_->moveSelection(delta, search_->query());
      return true;
  }
  return false;
}

bool DrawerTabsModel::activateSelection(bool command) {
  switch (tab()) {
    case DrawerTab::memos: return false;
    case DrawerTab::files:
      if (!filesSearching()) return false;
      // Taken even with nothing selected, so Return does nothing else.
      if (command) {
        search_->revealSelection();
      } else {
        search_->openSelection();
      }
      return true;
    // The clipboard model decides; without one the key goes on.
    case DrawerTab::clipboard: return clipboard_ && clipboard_->activateSelection(search_->query());
  }
  return false;
}

}  // namespace pommelbox
