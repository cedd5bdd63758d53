/*
 * Builds the drawer's content: a tab bar, a filter field and the view of the tab shown. The field
 * hides only on the files tab while its search is Off. The files tab shows the recent files from
 * DrawerViewModel, or the search results while a search runs. The view observes the files, search
 * and tabs models and is rebuilt when they change. Row actions hold their models weakly, so a
 * closure that outlives them does nothing.
 */
#include "PommelboxUI/Drawer/DrawerView.h"

#include <optional>
#include <utility>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Drawer/DrawerViewModel.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Notes/ClipboardView.h"
#include "PommelboxUI/Notes/MemosView.h"
#include "PommelboxUI/Search/LiveFullDiskAccess.h"
#include "PommelboxUI/Search/SearchViewModel.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

// Opened by the button under the unreadable-folders notice, through the workspace.
constexpr const char* filesAndFoldersURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders";

// A file name as one line of text: ill-formed bytes become U+FFFD and line
// breaks and other control characters spaces.
std::string oneLine(std::string_view name) {
  // Works on code points: "a\nb" becomes "a b", and DEL, C1 controls and the line and paragraph
  // separators become spaces as well.
  std::u32string points = platform::unicode::toUtf32(name);
  for (char32_t& c : points)
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) c = U' ';
  return platform::unicode::fromUtf32(points);
}

std::string parentOf(const std::string& path) {
  // "/a/b/c.txt" gives "/a/b", "/c.txt" gives "/", and a name with no slash gives an empty string.
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string abbreviatingHome(const std::string& path, const std::string& home) {
  // An empty or root home is left alone, since every path would match it. A prefix counts only up
  // to a slash: with home "/h/ann", "/h/ann/x" becomes "~/x", but "/h/anna" stays as it is.
  if (home.empty() || home == "/") return path;
  if (path == home) return "~";
  if (path.starts_with(home + "/")) return "~" + path.substr(home.size());
  return path;
}

// The name beside it says what the file is.
View fileIcon(const DrawerViewContext& context, const std::string& path) {
  // Falls back to a generic document symbol when there is no workspace.
  const SymbolName symbol = context.workspace ? context.workspace->icon(path) : "doc"_symbol;
  return Image(symbol).font(Font::system(20)).foreground(Color::secondaryLabel).frame(24, 24).accessibilityHidden();
}

// One row of either list: the icon, the name on one line, a second line.
View fileRowBody(const DrawerViewContext& context, const std::string& path, View second) {
  // Shared by recent files and search results; only the second line differs.
  return HStack(VAlign::center, 8,
                {
                    fileIcon(context, path),
                    VStack(HAlign::leading, 0,
                           {
                               Text(oneLine(platform::files::lastComponent(path)))
                                   .lineLimit(1)
                                   .truncationMode(TruncationMode::middle),
                               std::move(second),
                           }),
                    Spacer(),
                })
      .padding(EdgeInsets{3, 4, 3, 4});
}

}  // namespace

View noFocusRing(View view) { return view.focusEffectDisabled(); }

DrawerView::DrawerView(DrawerContent content, DrawerViewContext context)
    : content_(std::move(content)), context_(std::move(context)) {
  // A change in any of these three models rebuilds the body.
  observe(*content_.files);
  observe(*content_.search);
  observe(*content_.tabs);
}

std::string DrawerView::title(DrawerTab tab) {
  switch (tab) {
    case DrawerTab::memos: return L10n::t(Key::drawerTabMemos);
    case DrawerTab::files: return L10n::t(Key::drawerTabFiles);
    case DrawerTab::clipboard: return L10n::t(Key::drawerTabClipboard);
  }
  return {};
}

// The text tells which list the shared query filters on the tab shown.
std::string DrawerView::placeholder() const {
  switch (content_.tabs->tab()) {
    case DrawerTab::memos: return L10n::t(Key::memoSearchPlaceholder);
    case DrawerTab::files: return L10n::t(Key::searchPlaceholder);
    case DrawerTab::clipboard: return L10n::t(Key::clipboardSearchPlaceholder);
  }
  return {};
}

bool DrawerView::fieldVisible() const {
  // Other tabs always filter through the field, whatever the file search's state.
  return content_.tabs->tab() != DrawerTab::files || !content_.search->state().is<SearchState::Off>();
}

bool DrawerView::filesSearching() const {
  // Matches the tabs model's check, plus the tab being files.
  return content_.tabs->tab() == DrawerTab::files && !content_.search->state().is<SearchState::Off>() &&
         content_.search->isSearching();
}

View DrawerView::body() {
  std::vector<View> items{tabBar()};
  // Each part keeps its place whatever shows around it, so the field keeps
  // the focus across tabs.
  if (fieldVisible()) items.push_back(searchField().id("search"));
  // Reads the query each time it is called, so the tab views always see the current text.
  const auto query = [search = content_.search] { return search->query(); };
  switch (content_.tabs->tab()) {
    case DrawerTab::files: items.push_back(Group({filesContent()}).id("files")); break;
    case DrawerTab::clipboard:
      items.push_back(component<ClipboardView>(content_.clipboard, query, context_.tabs).id("clipboard"));
      break;
    case DrawerTab::memos:
      items.push_back(component<MemosView>(content_.memos, query, context_.tabs).id("memos"));
      break;
  }
  // Uses the same width and height that ensurePanel() gives the panel; the black rounded
  // background draws the drawer on the clear, non-opaque window.
  return VStack(HAlign::leading, 10, std::move(items))
      .padding(14)
      .frame(width, height, Alignment::topLeading)
      .background(RoundedRectangle(14, CornerStyle::continuous).fill(Color::black))
      .colorScheme(ColorScheme::dark)
      .onChange(content_.search->focusToken(), [this] {
        searchFocused_ = true;
        invalidate();
      });
}

View DrawerView::tabBar() {
  std::vector<View> buttons;
  // Buttons follow allDrawerTabs(), so the bar's order is the enum's list.
  for (const DrawerTab tab : allDrawerTabs()) {
    const bool selected = tab == content_.tabs->tab();
    buttons.push_back(Button(Text(title(tab))
                                 .font(TextStyle::callout)
                                 .fontWeight(selected ? FontWeight::semibold : FontWeight::regular)
                                 .padding(EdgeInsets{4, 10, 4, 10})
                                 .background(RoundedRectangle(6, CornerStyle::continuous)
                                                 .fill(selected ? Color::accentColor.opacity(0.2) : Color::clear))
                                 .contentShape(),
                             [tabs = content_.tabs, tab] { tabs->select(tab); })
                          .buttonStyle(PlainButtonStyle{})
                          // Its colour and weight show the tab shown.
                          .modifier(StateInWords{.selected = selected}));
  }
  // Keeps the tabs packed at the leading edge.
  buttons.push_back(Spacer());
  return HStack(VAlign::center, 4, std::move(buttons));
}

View DrawerView::searchField() {
  // Copied once, so the binding and the buttons all share the same model.
  const std::shared_ptr<SearchViewModel> search = content_.search;
  std::vector<View> row{
      // The field's placeholder says what it searches.
      Image("magnifyingglass"_symbol).foreground(Color::secondaryLabel).accessibilityHidden(),
      noFocusRing(TextField(placeholder(),
                            Binding<std::string>([search] { return search->query(); },
                                                 [search](std::string text) { search->setQuery(std::move(text)); }))
                      .textFieldStyle(TextFieldStyle::plain)
                      .focused(bind(searchFocused_))
                      .accessibilityIdentifier(searchFieldIdentifier)),
  };
  // The clear button shows only while a search is in progress.
  if (search->isSearching()) {
    row.push_back(
        Button(Image("xmark.circle.fill"_symbol).foreground(Color::secondaryLabel), [search] { search->clear(); })
            .buttonStyle(PlainButtonStyle{})
            .accessibilityLabel(L10n::t(Key::drawerSearchClear))
            .accessibilityIdentifier(clearButtonIdentifier));
  }
  return HStack(VAlign::center, 6, std::move(row))
      .padding(8)
      .background(RoundedRectangle(8, CornerStyle::continuous).fill(Color::primary.opacity(0.06)));
}

View DrawerView::filesContent() {
  // Results replace the recent list entirely while a search runs.
  if (filesSearching()) return searchResults(content_.search, context_);
  return Group({
      Text(L10n::t(Key::drawerRecentHeader))
          .font(Font(TextStyle::caption).withWeight(FontWeight::semibold))
          .foreground(Color::secondaryLabel),
      ScrollView(recentSection()),
  });
}

View DrawerView::recentSection() {
  // References into the model; they stay valid only for the duration of this build.
  const auto& recent = content_.files->recent();
  const auto& unreadable = content_.files->unreadable();
  std::vector<View> items;
  if (!unreadable.empty()) {
    std::string names;
    for (const std::string& folder : unreadable)
      names += (names.empty() ? "" : ", ") + oneLine(platform::files::lastComponent(folder));
    items.push_back(VStack(HAlign::leading, 6,
                           {
                               Text(L10n::t(Key::drawerRecentNeedsAccess, names))
                                   .font(TextStyle::callout)
                                   .foreground(Color::secondaryLabel),
                               Button(L10n::t(Key::drawerOpenPrivacy),
                                      [workspace = context_.workspace] {
                                        if (workspace) workspace->open(filesAndFoldersURL);
                                      }),
                           })
                        .padding(Edges::bottom, 6));
  }
  // The empty text shows only when there is neither a recent file nor a notice.
  if (recent.empty() && unreadable.empty())
    items.push_back(Text(L10n::t(Key::drawerRecentEmpty)).font(TextStyle::callout).foreground(Color::secondaryLabel));
  // Weak, so rows kept alive by the view do not keep the model alive.
  const std::weak_ptr<DrawerViewModel> files = content_.files;
  for (const RecentFile& file : recent) {
    // Each row's closures own their copy of the path.
    const std::string path = file.url;
    const auto open = [files, path] {
      if (const auto model = files.lock()) model->open(path);
    };
    items.push_back(fileRowBody(context_, path,
                                Text(oneLine(platform::files::lastComponent(parentOf(path))))
                                    .font(TextStyle::caption)
                                    .foreground(Color::secondaryLabel)
                                    .lineLimit(1))
                        .contentShape()
                        .onTapGesture(2, open)
                        .draggableFile(path)
                        .contextMenu({Button(L10n::t(Key::drawerOpen), open), Button(L10n::t(Key::drawerReveal),
                                                                                     [files, path] {
                                                                                       if (const auto model =
                                                                                               files.lock())
                                                                                         model->reveal(path);
                                                                                     })})
                        .id(path));
  }
  return VStack(HAlign::leading, 2, std::move(items));
}

View DrawerView::searchResults(const std::shared_ptr<SearchViewModel>& search, const DrawerViewContext& context) {
  const SearchState& state = search->state();
  // States are checked in turn; a count being built is grouped in the context's locale, as in
  // 12,345 in English.
  if (const auto* building = state.as<SearchState::Building>()) {
    return Text(L10n::t(Key::searchBuilding,
                        platform::localeformat::groupedDecimal(building->count, context.tabs.locale)))
        .font(TextStyle::callout)
        .foreground(Color::secondaryLabel);
  }
  if (state.is<SearchState::Failed>())
    return Text(L10n::t(Key::searchFailed)).font(TextStyle::callout).foreground(Color::red);
  // Off shows nothing; filesContent() never calls here in that state.
  if (state.is<SearchState::Off>()) return EmptyView();
  // The button opens the Full Disk Access settings, when there is a workspace.
  if (state.is<SearchState::NeedsPermission>()) {
    return VStack(HAlign::leading, 8,
                  {
                      Text(L10n::t(Key::searchNeedsAccess)).font(TextStyle::callout).foreground(Color::secondaryLabel),
                      Button(L10n::t(Key::searchOpenPrivacy),
                             [workspace = context.workspace] {
                               if (workspace) openFullDiskAccessSettings(*workspace);
                             }),
                  });
  }
  const auto& results = search->results();
  if (results.empty())
    return Text(L10n::t(Key::searchNoResults)).font(TextStyle::callout).foreground(Color::secondaryLabel);

  const std::weak_ptr<SearchViewModel> weak = search;
  std::vector<View> rows;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Copied, so each closure keeps its result even if the list changes.
    const SearchResult result = results[i];
    const int index = static_cast<int>(i);
    const bool selected = index == search->selection();
    // Turns a member function into a row action: act(&SearchViewModel::reveal) calls
    // reveal(result) while the model lives.
    const auto act = [weak, result](void (SearchViewModel::*action)(const SearchResult&)) {
      return [weak, result, action] {
        if (const auto model = weak.lock()) ((*model).*action)(result);
      };
    };
    rows.push_back(fileRowBody(context, result.path,
                               Text(oneLine(abbreviatingHome(parentOf(result.path), context.home)))
                                   .font(TextStyle::caption)
                                   .foreground(Color::secondaryLabel)
                                   .lineLimit(1)
                                   .truncationMode(TruncationMode::head))
                       .background(RoundedRectangle(6, CornerStyle::continuous)
                                       .fill(selected ? Color::accentColor.opacity(0.18) : Color::clear))
                       .contentShape()
                       .onTapGesture(2, act(&SearchViewModel::open))
                       .onTapGesture([weak, index] {
                         if (const auto model = weak.lock()) model->select(index);
                       })
                       .draggableFile(result.path)
                       .contextMenu({
                           Button(L10n::t(Key::searchResultOpen), act(&SearchViewModel::open)),
                           Button(L10n::t(Key::searchResultReveal), act(&SearchViewModel::reveal)),
                           Button(L10n::t(Key::searchResultCopyPath), act(&SearchViewModel::copyPath)),
                       })
                       .modifier(StateInWords{.selected = selected})
                       .id(index));
  }
  // Scrolls the row at the selection index into view, so it follows the arrow keys.
  return ScrollView(VStack(HAlign::center, 2, std::move(rows))).scrolledTo(std::to_string(search->selection()));
}

}  // namespace pommelbox
