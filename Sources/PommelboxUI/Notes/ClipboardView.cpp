#include "PommelboxUI/Notes/ClipboardView.h"

#include <optional>
#include <utility>
#include <vector>

#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Notes/TextRules.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

namespace {

std::string shortened(const std::string& text, std::size_t characters) {
  return text_rules::prefixCharacters(text_rules::trimmingWhitespaceAndNewlines(text), characters);
}

View favoriteRow(const ClipboardFavorite& favorite, const std::weak_ptr<ClipboardViewModel>& weak) {
  return HStack(VAlign::center, 8,
                {
                    Image("star.fill"_symbol).foreground(Color::yellow).frame({.width = 18}),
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
  return EmptyView();
}

}  // namespace

ClipboardView::ClipboardView(std::shared_ptr<ClipboardViewModel> model, std::function<std::string()> query,
                             DrawerTabContext context)
    : model_(std::move(model)), query_(std::move(query)), context_(std::move(context)) {
  observe(*model_);
}

std::string ClipboardView::caption(const ClipboardEntry& entry, double now, const std::string& locale) {
  const std::string when = platform::localeformat::relativeDateTime(entry.copiedAt, now, locale);
  return entry.sourceApp ? *entry.sourceApp + " \u00B7 " + when : when;
}

std::string ClipboardView::rowIdentifier(const ClipboardEntry& entry) { return "clip." + entry.id.string(); }

View ClipboardView::body() {
  const std::string query = query_ ? query_() : std::string();
  const std::vector<ClipboardEntry> entries = model_->visible(query);
  const std::vector<ClipboardFavorite> favorites = model_->visibleFavorites(query);
  const ClipboardStatus status = model_->status();
  const std::weak_ptr<ClipboardViewModel> weak = model_;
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

  if (entries.empty()) {
    items.push_back(Text(status == ClipboardStatus::off ? std::string() : L10n::t(Key::clipboardEmpty))
                        .font(TextStyle::callout)
                        .foreground(Color::secondaryLabel)
                        .frame({.maxWidth = infinity, .alignment = Alignment::leading})
                        .padding(Edges::top, 6));
    items.push_back(Spacer(0));
  } else {
    const int selection = model_->selection();
    std::vector<View> rows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ClipboardEntry& entry = entries[i];
      const int index = static_cast<int>(i);
      std::vector<View> menu{Button(L10n::t(Key::clipboardCopy),
                                    [weak, entry] {
                                      if (const auto model = weak.lock()) model->copyBack(entry);
                                    }),
                             Button(L10n::t(entry.pinned ? Key::clipboardUnpin : Key::clipboardPin), [weak, entry] {
                               if (const auto model = weak.lock()) model->togglePin(entry);
                             })};
      if (model_->supportsFavorites() && !model_->isFavorite(entry)) {
        menu.push_back(Button(L10n::t(Key::clipboardAddFavorite), [weak, entry] {
          if (const auto model = weak.lock()) model->addFavorite(entry);
        }));
      }
      menu.push_back(Button(L10n::t(Key::clipboardDelete), [weak, entry] {
        if (const auto model = weak.lock()) model->remove(entry);
      }));
      const bool selected = index == selection;
      rows.push_back(HStack(VAlign::top, 8,
                            {
                                Image(entry.pinned ? "pin.fill"_symbol : "doc.on.clipboard"_symbol)
                                    .foreground(entry.pinned ? Color::accentColor : Color::secondaryLabel)
                                    .frame({.width = 18})
                                    .padding(Edges::top, 2),
                                VStack(HAlign::leading, 1,
                                       {
                                           Text(shortened(entry.text, rowCharacters))
                                               .font(TextStyle::body)
                                               .lineLimit(2)
                                               .truncationMode(TruncationMode::tail),
                                           Text(caption(entry, now, context_.locale))
                                               .font(TextStyle::caption)
                                               .foreground(Color::secondaryLabel)
                                               .lineLimit(1),
                                       }),
                                Spacer(0),
                            })
                         .padding(EdgeInsets{4, 4, 4, 4})
                         .background(RoundedRectangle(6, CornerStyle::continuous)
                                         .fill(selected ? Color::accentColor.opacity(0.18) : Color::clear))
                         .contentShape()
                         .onTapGesture([weak, entry, index] {
                           if (const auto model = weak.lock()) {
                             model->setSelection(index);
                             model->copyBack(entry);
                           }
                         })
                         .contextMenu(std::move(menu))
                         .accessibilityIdentifier(rowIdentifier(entry))
                         .id(entry.id.string()));
    }
    std::optional<std::string> shown;
    if (selection >= 0 && static_cast<std::size_t>(selection) < entries.size())
      shown = entries[static_cast<std::size_t>(selection)].id.string();
    items.push_back(ScrollView(VStack(HAlign::center, 2, std::move(rows))).scrolledTo(shown));
  }

  std::vector<View> footer;
  if (const auto& toast = model_->toast())
    footer.push_back(Text(*toast).font(TextStyle::caption).foreground(Color::accentColor));
  footer.push_back(Spacer());
  footer.push_back(
      Button(Text(L10n::t(Key::clipboardClear)).font(TextStyle::caption).foreground(Color::secondaryLabel), [weak] {
        if (const auto model = weak.lock()) model->clear(true);
      }).buttonStyle(PlainButtonStyle{}));
  items.push_back(HStack(VAlign::center, std::move(footer)));
  return VStack(HAlign::leading, 6, std::move(items));
}

}  // namespace pommelbox
