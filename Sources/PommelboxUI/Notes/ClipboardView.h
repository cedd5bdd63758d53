#pragma once
// The drawer's clipboard tab: the saved favourites that match the drawer's
// filter, a note when nothing is being recorded, the matching history (or a
// short empty text), and a footer with the confirmation of the last copy and
// a button that clears the unpinned entries. It holds nothing of its own:
// every value comes from the clipboard model and every action goes back to
// it; the arrow keys and Return reach the model through the drawer's keys.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Views/Component.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxUI/Notes/DrawerTabContext.h"

namespace pommelbox {

class ClipboardViewModel;

class ClipboardView final : public platform::views::Component {
 public:
  static constexpr std::size_t rowCharacters = 200;
  static constexpr std::size_t favoriteCharacters = 120;
  // Every entry's row is this tall: room for two lines of preview and the
  // caption, in Hangul too (its lines run taller than Latin ones), whatever
  // the entry holds.
  static constexpr double entryRowHeight = 64;

  // `query` reads the drawer's filter text as typed, at each render.
  ClipboardView(std::shared_ptr<ClipboardViewModel> model, std::function<std::string()> query,
                DrawerTabContext context);

  platform::views::View body() override;

  // The caption under a row: the source app and the time copied, joined by
  // " · ", or the time alone.
  static std::string caption(const ClipboardEntry& entry, double now, const std::string& locale);
  // The identifier of an entry's row.
  static std::string rowIdentifier(const ClipboardEntry& entry);

 private:
  std::shared_ptr<ClipboardViewModel> model_;
  std::function<std::string()> query_;
  DrawerTabContext context_;
};

}  // namespace pommelbox
