/*
 * Builds the sources list as plain views from the vector and id it is handed. A headline and a
 * help note come first, then either an empty-state line or one card holding a row per source. Each
 * row has a badge, the name, a copyable id and optional captions. Nothing here reads or writes the
 * model, so new sources show only when the caller rebuilds with them.
 */
#include "PommelboxUI/Switching/SourcesPane.h"

#include <vector>

#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

View SourcesSection(const std::vector<InputSourceInfo>& sources, const std::optional<std::string>& currentSourceID) {
  std::vector<View> parts{
      Text(L10n::t(Key::sourcesTitle)).font(TextStyle::headline),
      note(L10n::t(Key::sourcesHelp)),
  };
  if (sources.empty()) {
    parts.push_back(Text(L10n::t(Key::sourcesEmpty)).foreground(Color::secondaryLabel));
  } else {
    std::vector<View> rows;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      // Compares an optional with a string, so when no id is current no row matches and none gets
      // the pill.
      const bool current = currentSourceID == sources[i].id;
      View row = SourceRow(sources[i], current);
      // Each row after the first carries its divider above it, so the card has lines only between
      // rows. Every row, with or without its divider, is keyed by the source's id.
      rows.push_back((i == 0 ? row : VStack(HAlign::center, 0, {Divider(), row})).id(sources[i].id));
    }
    parts.push_back(VStack(HAlign::center, 0, std::move(rows)).modifier(Card{0}));
  }
  return VStack(HAlign::leading, 10, std::move(parts));
}

View SourceRow(const InputSourceInfo& source, bool isCurrent) {
  std::vector<View> items{
      Text(SourceLabel::label(source.id, source.languages, source.name))
          .font(Font::system(13, FontWeight::semibold))
          .frame(28, 22)
          .background(RoundedRectangle(5, CornerStyle::continuous).fill(Color::primary.opacity(0.1))),
      VStack(HAlign::leading, 1,
             {
                 Text(source.name),
                 Text(source.id).font(TextStyle::caption).foreground(Color::secondaryLabel).textSelection(true),
             }),
      Spacer(),
  };
  if (isCurrent) {
    items.push_back(Text(L10n::t(Key::sourceCurrent))
                        .font(Font(TextStyle::caption).withWeight(FontWeight::medium))
                        .foreground(Color::accentColor)
                        .padding(EdgeInsets{2, 8, 2, 8})
                        .background(Capsule().fill(Color::accentColor.opacity(0.18))));
  }
  // A source can be both current and not selectable; both captions then show, the pill first.
  if (!source.isSelectCapable) {
    items.push_back(Text(L10n::t(Key::sourceNotSelectable)).font(TextStyle::caption).foreground(Color::secondaryLabel));
  }
  return HStack(VAlign::center, 12, std::move(items)).padding(EdgeInsets{8, 12, 8, 12});
}

}  // namespace pommelbox
