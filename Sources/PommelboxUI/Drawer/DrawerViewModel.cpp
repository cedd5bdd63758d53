/*
 * Builds the drawer's recent-items model and runs its refreshes: refresh() hands a scan to the
 * background scheduler and its answer to the deliver scheduler, while open() and reveal() pass
 * paths straight to the opener. A token, raised on the main thread before each scan, lets a
 * delivered answer tell whether a newer refresh has started since.
 */
#include "PommelboxUI/Drawer/DrawerViewModel.h"

#include <stdexcept>
#include <utility>

#include "PommelboxUI/Search/FileOpening.h"

namespace pommelbox {

std::shared_ptr<DrawerViewModel> DrawerViewModel::create(RecentFilesProvider recents,
                                                         std::shared_ptr<FileOpening> opener, Scheduler background,
                                                         Scheduler deliver) {
  return std::make_shared<DrawerViewModel>(platform::Passkey<DrawerViewModel>{}, std::move(recents), std::move(opener),
                                           std::move(background), std::move(deliver));
}

DrawerViewModel::DrawerViewModel(platform::Passkey<DrawerViewModel>, RecentFilesProvider recents,
                                 std::shared_ptr<FileOpening> opener, Scheduler background, Scheduler deliver)
    : recents_(std::move(recents)),
      opener_(std::move(opener)),
      background_(std::move(background)),
      deliver_(std::move(deliver)) {
  // Checked once here, so refresh(), open() and reveal() call these without null tests; the
  // provider itself is not checked.
  if (!opener_ || !background_ || !deliver_)
    throw std::invalid_argument("the drawer's recent files need an opener and their queues");
}

void DrawerViewModel::refresh() {
  // Example: two refreshes take tokens 1 and 2; when the first scan's answer arrives after the
  // second started, 1 != 2 and that answer is dropped.
  const std::int64_t mine = ++refreshToken_;
  // The scan reads its own copy of the provider and reaches the model only
  // through a weak reference, to call its fixed `deliver`.
  background_([recents = recents_, weak = weak_from_this(), mine] {
    RecentResult found = recents.recent();
    const auto self = weak.lock();
    // With the model gone there is no one to deliver to, so the answer is discarded before
    // reaching `deliver`.
    if (!self) return;
    const Scheduler deliver = self->deliver_;
    deliver([weak, mine, found = std::move(found)]() mutable {
      const auto model = weak.lock();
      if (!model || model->refreshToken_ != mine) return;
      model->recent_.set(std::move(found.files));
      model->unreadable_.set(std::move(found.unreadable));
    });
  });
}

void DrawerViewModel::open(const std::string& path) { opener_->open(path); }

void DrawerViewModel::reveal(const std::string& path) { opener_->reveal(path); }

}  // namespace pommelbox
