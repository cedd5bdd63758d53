/*
 * Renders the Devices tab's connection history card from a ConnectionHistoryRecorder, which the
 * card observes so that each change to the history builds the body again. The body groups the
 * recorder's events by day through ConnectionHistory::byDay with a cap of `shown` events. It puts
 * a header above each day and one text line under it for each event, then adds a button that
 * clears the history. The text helpers turn an event's calendar hour and minute into a line, and a
 * day's date into a header formatted by locale.
 */
#include "PommelboxUI/Devices/ConnectionHistoryCard.h"

#include <cstdio>
#include <vector>

#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxUI/Devices/ConnectedDeviceList.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Style/ButtonStyles.h"

namespace pommelbox {

using namespace platform::views;
using L10n::Key;

std::string ConnectionHistoryText::line(const ConnectionEvent& event, const platform::Calendar& calendar) {
  // Hour and minute come from the card's calendar. If `components` gives nothing, both fall back
  // to 0, so the line reads "00:00".
  const auto parts = calendar.components(event.date);
  char time[16];
  // %02d pads each part to two digits, so 9:05 prints as "09:05". The 16-byte buffer holds that
  // with room to spare.
  std::snprintf(time, sizeof time, "%02d:%02d", parts ? static_cast<int>(parts->hour) : 0,
                parts ? static_cast<int>(parts->minute) : 0);
  return std::string(time) + "  " + L10n::t(event.connected ? Key::connectionConnected : Key::connectionDisconnected) +
         " \u00B7 " + event.name + " (" + ConnectedDeviceText::title(event.bus) + ")";
}

std::string ConnectionHistoryText::day(double date, const std::string& timeZone) {
  // Only two locales are used: "ko_KR" for Korean, and "en_US" for any other app language.
  const char* locale = L10n::language() == L10nLanguage::ko ? "ko_KR" : "en_US";
  return platform::localeformat::skeletonDate(date, "yMMMdEEE", locale, timeZone);
}

namespace {

class ConnectionHistoryCardView final : public Component {
 public:
  ConnectionHistoryCardView(std::shared_ptr<ConnectionHistoryRecorder> history, platform::Calendar calendar)
      : history_(std::move(history)), calendar_(std::move(calendar)) {
    // The card observes the recorder, so adding or clearing events invalidates the card and `body`
    // runs again.
    observe(*history_);
  }

  View body() override {
    std::vector<View> items;
    if (history_->events().empty()) {
      items.push_back(
          Text(L10n::t(Key::connectionHistoryEmpty)).font(TextStyle::callout).foreground(Color::secondaryLabel));
    } else {
      for (const ConnectionHistory::Day& group : ConnectionHistory::byDay(history_->events(), shown, calendar_)) {
        // The day's date, cut to whole seconds, prefixes every id in the group so ids stay unique
        // across days. For example, day 86400.7 gives the header id "86400" and event ids
        // "86400.0", "86400.1" and so on.
        const std::string day = std::to_string(static_cast<long long>(group.day));
        items.push_back(Text(ConnectionHistoryText::day(group.day, calendar_.timeZone()))
                            .font(Font(TextStyle::caption).withWeight(FontWeight::semibold))
                            .foreground(Color::secondaryLabel)
                            .padding(Edges::top, 4)
                            .id(day));
        for (std::size_t i = 0; i < group.events.size(); ++i)
          items.push_back(Text(ConnectionHistoryText::line(group.events[i], calendar_))
                              .font(TextStyle::callout)
                              .monospacedDigit()
                              .id(day + "." + std::to_string(i)));
      }
      items.push_back(
          Button(L10n::t(Key::connectionHistoryClear), [weak = std::weak_ptr<ConnectionHistoryRecorder>(history_)] {
            if (const auto history = weak.lock()) history->clear();
          }).buttonStyle(SecondaryButtonStyle{}));
    }
    return FeatureCard("clock.arrow.circlepath"_symbol, L10n::t(Key::connectionHistoryTitle),
                       L10n::t(Key::connectionHistoryDesc), VStack(HAlign::leading, 4, std::move(items)));
  }

 private:
  // The most events handed to the grouping, and so the most lines the card shows.
  static constexpr std::size_t shown = 100;

  std::shared_ptr<ConnectionHistoryRecorder> history_;
  platform::Calendar calendar_;
};

}  // namespace

View ConnectionHistoryCard(std::shared_ptr<ConnectionHistoryRecorder> history, platform::Calendar calendar) {
  return component<ConnectionHistoryCardView>(std::move(history), std::move(calendar));
}

}  // namespace pommelbox
