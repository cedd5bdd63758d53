/*
 * Renders the drawer's clipboard tab from the model at each rebuild. It shows the favourites
 * matching the filter and a status note, then either an empty text or a lazily built, scrolling
 * list of the matching entries, and a footer with the toast and a clear button. Rows and menus
 * hold only a weak pointer to the model and an entry id, so each action looks its entry up again
 * when it runs and does nothing if the model or the entry is gone. The constructor starts the
 * model's background folding; body() takes visible indices from the model and reads entries
 * through them.
 */
#include "PommelboxUI/Notes/ClipboardView.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Storage/TextRules.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

// Trims surrounding whitespace and newlines, then keeps a prefix of at most `characters`; for
// example "  hi\n" with 120 gives "hi".
std::string shortened(const std::string& text, std::size_t characters) {
  return text_rules::prefixCharacters(text_rules::trimmingWhitespaceAndNewlines(text), characters);
}

// Tapping the row or choosing Copy puts the favourite's text back on the pasteboard, and the menu
// can remove the favourite. Each closure holds its own copy of the favourite and locks the weak
// model, doing nothing once the model is gone.
View favoriteRow(const ClipboardFavorite& favorite, const std::weak_ptr<ClipboardViewModel>& weak) {
  return HStack(VAlign::center, 8,
                {
                    // The section's header says what the star stands for.
                    Image("star.fill"_symbol).foreground(Color::yellow).frame({.width = 18}).accessibilityHidden(),
                    VStack(HAlign::leading, 1,
                           {
                               Text(favorite.name).font(TextStyle::body).lineLimit(1),
                               Text(shortened(favorite.text, ClipboardView::favoriteCharacters))
                                   .font(TextStyle::caption)
                                   .foreground(Color::secondaryLabel)
                                   .lineLimit(1),
                           }),
                    Spacer(0),
                })
      .padding(EdgeInsets{3, 4, 3, 4})
      .contentShape()
      .onTapGesture([weak, favorite] {
        if (const auto model = weak.lock()) model->copyBack(favorite);
      })
      .contextMenu({
          Button(L10n::t(Key::clipboardCopy),
                 [weak, favorite] {
                   if (const auto model = weak.lock()) model->copyBack(favorite);
                 }),
          Button(L10n::t(Key::clipboardRemoveFavorite),
                 [weak, favorite] {
                   if (const auto model = weak.lock()) model->deleteFavorite(favorite);
                 }),
      });
}

// A row's actions hold its entry's id, not a copy of a text that may be
// megabytes long, and act on the entry as the model has it then.
std::function<void()> onEntry(const std::weak_ptr<ClipboardViewModel>& weak, const platform::Uuid& id,
                              std::function<void(ClipboardViewModel&, const ClipboardEntry&)> action) {
  // The lookup is a linear search run when the action fires, so an entry removed since the rebuild
  // turns the action into a no-op.
  return [weak, id, action = std::move(action)] {
    const auto model = weak.lock();
    if (!model) return;
    const auto& entries = model->entries();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const ClipboardEntry& e) { return e.id == id; });
    if (it == entries.end()) return;
    // A copy: the action may change the lists it points into.
    const ClipboardEntry entry = *it;  // NOLINT(performance-unnecessary-copy-initialization)
    action(*model, entry);
  };
}

// Shared by every row of one rebuild: the weak model, the time that captions are measured against,
// the locale, and the selected list position. The selection defaults to -1, which matches no
// position.
struct RowContext {
  std::weak_ptr<ClipboardViewModel> model;
  double now = 0;
  std::string locale;
  int selection = -1;
};

// The row of the model's entry `entryIndex`, shown at `position` of the list.
View entryRow(const RowContext& context, std::size_t entryIndex, std::size_t position) {
  // The model is locked per row. A row built after the model is gone, or for an index past the
  // current entries, is empty rather than reading out of range.
  const auto model = context.model.lock();
  if (!model || entryIndex >= model->entries().size()) return EmptyView();
  const std::weak_ptr<ClipboardViewModel>& weak = context.model;
  const ClipboardEntry& entry = model->entries()[entryIndex];
  // `index` is the position in the filtered list, which is what the selection counts; `entryIndex`
  // indexes the model's entries.
  const int index = static_cast<int>(position);
  const platform::Uuid id = entry.id;
  std::vector<View> menu{
      Button(L10n::t(Key::clipboardCopy),
             onEntry(weak, id, [](ClipboardViewModel& m, const ClipboardEntry& e) { m.copyBack(e); })),
      Button(L10n::t(entry.pinned ? Key::clipboardUnpin : Key::clipboardPin),
             onEntry(weak, id, [](ClipboardViewModel& m, const ClipboardEntry& e) { m.togglePin(e); }))};
  // Add to Favourites appears only when the model supports favourites and the entry's text is not
  // one already; the model caches that answer per row.
  if (model->supportsFavorites() && !model->isFavorite(entryIndex)) {
    menu.push_back(Button(L10n::t(Key::clipboardAddFavorite),
                          onEntry(weak, id, [](ClipboardViewModel& m, const ClipboardEntry& e) { m.addFavorite(e); })));
  }
  menu.push_back(Button(L10n::t(Key::clipboardDelete),
                        onEntry(weak, id, [](ClipboardViewModel& m, const ClipboardEntry& e) { m.remove(e); })));
  // Selection compares list positions: with a selection of 2, the third visible row is
  // highlighted, whatever entry it holds.
  const bool selected = index == context.selection;
  return HStack(VAlign::top, 8,
                {
                    Image(entry.pinned ? "pin.fill"_symbol : "doc.on.clipboard"_symbol)
                        .foreground(entry.pinned ? Color::accentColor : Color::secondaryLabel)
                        .frame({.width = 18})
                        .padding(Edges::top, 2)
                        .accessibilityHidden(),
                    VStack(HAlign::leading, 1,
                           {
                               Text(model->preview(entryIndex, ClipboardView::rowCharacters))
                                   .font(TextStyle::body)
                                   .lineLimit(2)
                                   .truncationMode(TruncationMode::tail),
                               Text(ClipboardView::caption(entry, context.now, context.locale))
                                   .font(TextStyle::caption)
                                   .foreground(Color::secondaryLabel)
                                   .lineLimit(1),
                           }),
                    Spacer(0),
                })
      .padding(EdgeInsets{4, 4, 4, 4})
      .background(
          RoundedRectangle(6, CornerStyle::continuous).fill(selected ? Color::accentColor.opacity(0.18) : Color::clear))
      .contentShape()
      .onTapGesture(onEntry(weak, id,
                            [index](ClipboardViewModel& m, const ClipboardEntry& e) {
                              // The selection moves to this row's position before the copy, so
                              // arrow keys continue from the tapped row.
                              m.setSelection(index);
                              m.copyBack(e);
                            }))
      .contextMenu(std::move(menu))
      .accessibilityIdentifier(ClipboardView::rowIdentifier(entry))
      // The pin is the only sign of a pinned entry, the colour of the chosen one.
      .modifier(StateInWords{.pinned = entry.pinned, .selected = selected});
}

// Each status gives at most one note: nothing while recording, a grey line when paused or off, and
// a red line when access is denied.
View statusNote(ClipboardStatus status) {
  switch (status) {
    case ClipboardStatus::recording: return EmptyView();
    case ClipboardStatus::paused:
      return Text(L10n::t(Key::clipboardPausedNote)).font(TextStyle::callout).foreground(Color::secondaryLabel);
    case ClipboardStatus::off:
      return Text(L10n::t(Key::clipboardOffNote)).font(TextStyle::callout).foreground(Color::secondaryLabel);
    case ClipboardStatus::denied:
      return Text(L10n::t(Key::clipboardDeniedNote)).font(TextStyle::callout).foreground(Color::red);
  }
  // Reached only for a value outside the enum's named cases.
  return EmptyView();
}

}  // namespace

ClipboardView::ClipboardView(std::shared_ptr<ClipboardViewModel> model, std::function<std::string()> query,
                             DrawerTabContext context)
    : model_(std::move(model)), query_(std::move(query)), context_(std::move(context)) {
  observe(*model_);
  // Folding starts as soon as the tab is built, so the first typed filter finds most texts already
  // folded.
  model_->prepareFilter();
}

std::string ClipboardView::caption(const ClipboardEntry& entry, double now, const std::string& locale) {
  const std::string when = platform::localeformat::relativeDateTime(entry.copiedAt, now, locale);
  // With source app "A" this gives "A · " followed by the relative time; without a source app,
  // only the relative time.
  return entry.sourceApp ? *entry.sourceApp + " \u00B7 " + when : when;
}

// Built from the entry's UUID, so the identifier stays with the entry when rows move.
std::string ClipboardView::rowIdentifier(const ClipboardEntry& entry) { return "clip." + entry.id.string(); }

View ClipboardView::body() {
  // Without a query function the filter is empty and every entry shows.
  const std::string query = query_ ? query_() : std::string();
  const std::vector<std::size_t> shown = model_->visibleIndices(query);
  const std::vector<ClipboardFavorite> favorites = model_->visibleFavorites(query);
  const ClipboardStatus status = model_->status();
  const std::weak_ptr<ClipboardViewModel> weak = model_;
  // Without a clock, captions are measured against time 0.
  const double now = context_.now ? context_.now() : 0;

  std::vector<View> items;
  if (!favorites.empty()) {
    items.push_back(VStack(HAlign::leading, 2,
                           {
                               Text(L10n::t(Key::clipboardFavoritesHeader))
                                   .font(Font(TextStyle::caption).withWeight(FontWeight::semibold))
                                   .foreground(Color::secondaryLabel),
                               ForEach(
                                   favorites, [](const ClipboardFavorite& f) { return f.id.string(); },
                                   [&weak](const ClipboardFavorite& f) { return favoriteRow(f, weak); }),
                               Divider().padding(Edges::top, 2),
                           }));
  }
  items.push_back(statusNote(status));

  if (shown.empty()) {
    // When recording is off the empty text is blank, because the off note already stands above it.
    items.push_back(Text(status == ClipboardStatus::off ? std::string() : L10n::t(Key::clipboardEmpty))
                        .font(TextStyle::callout)
                        .foreground(Color::secondaryLabel)
                        .frame({.maxWidth = infinity, .alignment = Alignment::leading})
                        .padding(Edges::top, 6));
    items.push_back(Spacer(0));
  } else {
    const std::vector<ClipboardEntry>& all = model_->entries();
    const int selection = model_->selection();
    // Only the rows in view are built: a filter matching thousands costs a
    // keystroke what a screenful does. The rows are built in this rebuild,
    // while `shown` still indexes the model's entries.
    const auto rows = std::make_shared<const std::vector<std::size_t>>(shown);
    RowContext context{weak, now, context_.locale, selection};
    std::optional<std::string> shownId;
    // With shown = {4, 9} and a selection of 1, the target is entry 9's id; a selection of -1, or
    // one of at least shown.size(), gives no target.
    if (selection >= 0 && static_cast<std::size_t>(selection) < shown.size())
      shownId = all[shown[static_cast<std::size_t>(selection)]].id.string();
    // The lazy stack asks for rows by list position and keys each row by its entry id, both read
    // through the shared copy of `shown`. The key closure returns an empty string once the model
    // is gone or the entry is out of range.
    items.push_back(ScrollView(LazyVStack(
                                   shown.size(), entryRowHeight, 2,
                                   [rows, context](std::size_t i) { return entryRow(context, (*rows)[i], i); },
                                   [rows, weak](std::size_t i) {
                                     const auto model = weak.lock();
                                     const std::size_t entry = (*rows)[i];
                                     return model && entry < model->entries().size()
                                                ? model->entries()[entry].id.string()
                                                : std::string();
                                   }))
                        // A new selection brings its row in; a new entry
                        // moving the rows under it does not.
                        .scrolledTo(shownId, std::to_string(selection)));
  }

  std::vector<View> footer;
  if (const auto& toast = model_->toast())
    footer.push_back(Text(*toast).font(TextStyle::caption).foreground(Color::accentColor));
  footer.push_back(Spacer());
  footer.push_back(
      Button(Text(L10n::t(Key::clipboardClear)).font(TextStyle::caption).foreground(Color::secondaryLabel), [weak] {
        // This clear removes unpinned entries only; the settings card's clear-all button is the
        // one that drops pinned entries too.
        if (const auto model = weak.lock()) model->clear(true);
      }).buttonStyle(PlainButtonStyle{}));
  items.push_back(HStack(VAlign::center, std::move(footer)));
  return VStack(HAlign::leading, 6, std::move(items));
}

}  // namespace pommelbox
