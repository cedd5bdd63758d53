/*
 * Loads and saves one JSON document at a fixed path, and converts timestamps to and from internet
 * date-time text. Loading parses the whole file and hands it to a decode callback. Any read, parse
 * or decode failure moves the file aside, so the bad file is kept but no longer read. Saving
 * creates the folder, encodes with sorted keys and escaped slashes, writes atomically with
 * owner-only permissions and can exclude the file from backups. The json_dates functions map
 * seconds since 1970 to UTC text through day counts and back, checking every field.
 */
#include "PommelboxCore/Notes/PrivateJSONFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Backup/BackupExclusion.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"

namespace pommelbox {

namespace files = platform::files;

std::string PrivateJSONFile::defaultURL(std::string_view name, const std::optional<std::string>& base) {
  std::string folder = base ? *base : platform::paths::applicationSupport();
  // An empty application-support path falls back to Library/Application Support under the home
  // folder.
  if (folder.empty()) folder = files::join(platform::paths::home(), "Library/Application Support");
  return files::join(files::join(folder, "Pommelbox"), name);
}

bool PrivateJSONFile::loadDocument(const std::function<void(const nlohmann::json&)>& decode) const {
  // A missing file is not an error: it returns false and nothing is moved.
  if (!files::exists(url_)) return false;
  if (std::optional<std::string> bytes = files::readFile(url_)) {
    try {
      decode(nlohmann::json::parse(*bytes));
      return true;
    } catch (const std::exception&) {
      // Falls through to moving the file aside.
    }
  }
  // Reached when the read fails, or when parsing or decode throws.
  moveAside();
  return false;
}

void PrivateJSONFile::moveAside() const {
  std::string backup = url_ + ".bak";
  if (files::exists(backup)) {
    const auto seconds = static_cast<std::int64_t>(std::trunc(platform::wallClockNow()));
    // When a .bak already exists it is kept, and the new copy is named by whole wall-clock seconds
    // instead.
    backup = url_ + ".bak-" + std::to_string(seconds);
  }
  // Clears whatever already sits at the chosen name before moving the file there.
  files::removeItem(backup);
  files::moveItem(url_, backup);
}

std::string PrivateJSONFile::encode(const nlohmann::json& document, bool pretty) {
  // nlohmann keeps object members in a std::map, so keys come out sorted.
  const std::string text = document.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::strict);
  // Outside strings a JSON document has no "/", so escaping every slash only
  // touches string contents.
  std::string out;
  // Reserves room for one escape per sixteen characters; "a/b" becomes "a\/b".
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

bool PrivateJSONFile::saveDocument(const std::function<nlohmann::json()>& encodeValue,
                                   bool excludeFromBackup, bool pretty) const {
  // The folder is created before encoding, so it can remain even when the encode then fails.
  if (!files::createDirectories(files::parentPath(url_))) return false;
  std::string text;
  try {
    // With the strict error handler, dump throws on invalid UTF-8; that ends in false, just as a
    // throwing encodeValue does.
    text = encode(encodeValue(), pretty);
  } catch (const std::exception&) {
    return false;
  }
  // Permission bits 0600 give read and write to the owner only.
  if (!files::writeAtomically(url_, text, 0600, nullptr, ".tmp")) return false;
  // The outcome of the backup exclusion is not checked; the save still counts as done.
  if (excludeFromBackup) platform::backup::setExcludedFromBackup(url_, true);
  return true;
}

namespace json_dates {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counting months from March puts the leap day at a year's end. The epoch date gives 0: y
  // becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4·146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3u : 9u)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // Moves day 0 to the start of the 400-year era the algorithm counts from, undoing the final
  // subtraction in daysFromCivil.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // Months count from March here, so mp 10 and 11 are January and February, and the next line adds
  // one to their year.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

[[noreturn]] void fail(const std::string& text) {
  throw nlohmann::json::other_error::create(501, "not an internet date-time: " + text, nullptr);
}

int digits(const std::string& s, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    // Callers check the string's length first, so every index read here is in range.
    if (s[i] < '0' || s[i] > '9') fail(s);
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::string encode(double secondsSince1970) {
  // Flooring and then correcting a negative remainder keep times before the epoch right: −1.5
  // floors to −2, giving days −1 and rest 86398, which is 23:59:58Z.
  const auto total = static_cast<std::int64_t>(std::floor(secondsSince1970));
  std::int64_t days = total / 86400;
  std::int64_t rest = total % 86400;
  if (rest < 0) {
    rest += 86400;
    days -= 1;
  }
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  civilFromDays(days, y, m, d);
  // Forty bytes hold the twenty-character form with room for much wider years.
  char buffer[40];
  std::snprintf(buffer, sizeof(buffer), "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60));
  return buffer;
}

double decode(const nlohmann::json& value) {
  if (!value.is_string()) fail(value.dump());
  const std::string& s = value.get_ref<const std::string&>();
  // YYYY-MM-DDTHH:MM:SS followed by Z or ±HH:MM.
  if (s.size() != 20 && s.size() != 25) fail(s);
  if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') fail(s);
  const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) fail(s);
  const int monthDays = kMonthDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
  // Second 60 is accepted as a leap second and simply counts as the next minute's first second.
  if (day > monthDays || hour > 23 || minute > 59 || second > 60) fail(s);
  int offset = 0;
  if (s.size() == 20) {
    if (s[19] != 'Z') fail(s);
  } else {
    if ((s[19] != '+' && s[19] != '-') || s[22] != ':') fail(s);
    const int oh = digits(s, 20, 2), om = digits(s, 23, 2);
    if (oh > 23 || om > 59) fail(s);
    // The offset is subtracted below, so "…T10:00:00+02:00" gives 08:00:00 UTC.
    offset = (oh * 60 + om) * 60 * (s[19] == '-' ? -1 : 1);
  }
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // No fractional seconds are parsed, so the result is always a whole number of seconds.
  return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offset);
}

}  // namespace json_dates
}  // namespace pommelbox
