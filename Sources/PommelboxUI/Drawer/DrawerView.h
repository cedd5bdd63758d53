#pragma once
// What fills the drawer's panel: a black rounded card in the dark look with
// the tab bar, the one search field that filters every tab, and the content
// of the tab shown. The files tab shows the recent items, or, while a
// search is typed and file search is on, its state and results.
//
// The view keeps only whether its field holds the keyboard focus: the focus
// moves there whenever the search model's focus token is raised (or the
// user clicks into it); everything else lives in the models it observes.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Views/Component.h"
#include "PommelboxUI/Drawer/DrawerTabsModel.h"
#include "PommelboxUI/Notes/DrawerTabContext.h"

namespace platform {
class Workspace;
}

namespace pommelbox {

class SearchViewModel;

namespace views = platform::views;

// The focused field draws no focus ring and still takes the focus (unlike
// NoFocusRing, which keeps a control from taking it).
views::View noFocusRing(views::View view);

struct DrawerViewContext {
  DrawerTabContext tabs;
  // File icons, and the pages of System Settings the notices open.
  std::shared_ptr<platform::Workspace> workspace;
  // Abbreviated to "~" in the results' folders.
  std::string home;
};

class DrawerView final : public views::Component {
 public:
  static constexpr double width = 360;
  static constexpr double height = 460;
  static constexpr const char* searchFieldIdentifier = "drawer.search";
  static constexpr const char* clearButtonIdentifier = "drawer.clear";

  DrawerView(DrawerContent content, DrawerViewContext context);
  views::View body() override;

  static std::string title(DrawerTab tab);
  // The file-search results, for the files tab while a search is typed.
  static views::View searchResults(const std::shared_ptr<SearchViewModel>& search, const DrawerViewContext& context);

 private:
  views::View tabBar();
  views::View searchField();
  views::View filesContent();
  views::View recentSection();
  bool fieldVisible() const;
  bool filesSearching() const;
  std::string placeholder() const;

  DrawerContent content_;
  DrawerViewContext context_;
  bool searchFocused_ = false;
};

}  // namespace pommelbox
