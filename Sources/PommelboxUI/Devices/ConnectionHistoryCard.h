#pragma once
// The Devices tab's log of connections: the newest 100 events, newest first,
// under day headers, and a button that clears the history at once. Lines
// carry the time on a 24-hour clock in every language; day headers follow
// the app's language, the grouping and the times the user's calendar and
// time zone.

#include <memory>
#include <string>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Views/View.h"

namespace pommelbox {

class ConnectionHistoryRecorder;
struct ConnectionEvent;

namespace ConnectionHistoryText {

// "09:05  Connected · Hub (USB)".
std::string line(const ConnectionEvent& event, const platform::Calendar& calendar);
// The day's header from the skeleton "yMMMdEEE", for "ko_KR" when the app
// speaks Korean, else "en_US", in `timeZone`.
std::string day(double date, const std::string& timeZone);

}  // namespace ConnectionHistoryText

platform::views::View ConnectionHistoryCard(std::shared_ptr<ConnectionHistoryRecorder> history,
                                            platform::Calendar calendar);

}  // namespace pommelbox
