#include "PommelboxCore/Storage/PrivateJSONFile.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Platform/Backup/BackupExclusion.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Iso8601.h"
#include "Platform/Foundation/JsonValue.h"

namespace pommelbox {

namespace files = platform::files;

std::string PrivateJSONFile::defaultURL(std::string_view name, const std::string& applicationSupport) {
  return files::join(files::join(applicationSupport, "Pommelbox"), name);
}

platform::Result<PrivateJSONFile::Loaded> PrivateJSONFile::loadDocument(
    const std::function<void(const platform::json::Value&)>& decode) const {
  const platform::Result<std::string> bytes = files::readFile(url_);
  if (!bytes) {
    if (files::isMissing(bytes.error())) return Loaded{LoadOutcome::absent, {}};
    return platform::failure(bytes.error());
  }
  if (const platform::Result<platform::json::Value> document = platform::json::parse(*bytes)) {
    try {
      decode(*document);
      return Loaded{LoadOutcome::loaded, {}};
    } catch (const std::exception&) {
      // Falls through to moving the file aside.
    }
  }
  const platform::Result<std::string> aside = moveAside();
  return Loaded{LoadOutcome::setAside,
                url_ + " cannot be decoded; " +
                    (aside ? "it was moved to " + *aside : "it stays in place: " + aside.error().message)};
}

platform::Result<std::string> PrivateJSONFile::moveAside() const {
  const std::string backup = url_ + ".bak";
  // A backup name that cannot be had (taken since the look, say) leaves the
  // dated names below.
  if (!files::exists(backup) && files::moveItem(url_, backup)) return backup;
  const auto seconds = static_cast<std::int64_t>(std::trunc(platform::wallClockNow()));
  return files::moveToFreeName(url_, url_ + ".bak-" + std::to_string(seconds));
}

std::string PrivateJSONFile::encode(const platform::json::Value& document, bool pretty) {
  const std::string text =
      platform::json::encode(document, pretty ? platform::json::Style::pretty : platform::json::Style::compact);
  // Outside strings a JSON document has no "/", so escaping every slash only
  // touches string contents.
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

platform::Result<> PrivateJSONFile::saveDocument(const std::function<platform::json::Value()>& encodeValue,
                                                 bool excludeFromBackup, bool pretty) const {
  if (platform::Result<> made = files::createPrivateDirectories(files::parentPath(url_)); !made) return made;
  std::string text;
  try {
    text = encode(encodeValue(), pretty);
  } catch (const std::exception& e) {
    return platform::failure("cannot encode " + url_ + ": " + e.what());
  }
  if (platform::Result<> written = files::writeAtomically(url_, text, 0600); !written) return written;
  if (excludeFromBackup) platform::backup::setExcludedFromBackup(url_, true);
  return {};
}

namespace json_dates {
namespace {
constexpr double kFirst = -62167219200;  // 0000-01-01T00:00:00Z
constexpr double kLast = 253402300799;   // 9999-12-31T23:59:59Z
constexpr std::string_view kExpected = "an internet date-time in whole seconds";
}  // namespace

std::string encode(double secondsSince1970) {
  // A date the reader refuses would get the whole file set aside on the next
  // load; refusing it here makes the save fail and keeps the old file.
  const double seconds = std::floor(secondsSince1970);
  if (!(seconds >= kFirst && seconds <= kLast)) {
    throw std::out_of_range("date outside the years 0000 to 9999: " + std::to_string(secondsSince1970));
  }
  return platform::iso8601::format(seconds);
}

std::optional<double> parse(std::string_view text) {
  // Only whole seconds are written; a fraction means another writer. The
  // date-time reader also takes a comma before a fraction, which would let
  // a fraction through and be lost on the next write.
  if (text.find_first_of(".,") != std::string_view::npos) return std::nullopt;
  // An offset can carry a date past the years that four digits hold; it
  // could not be written back.
  const std::optional<double> date = platform::iso8601::parse(text);
  if (!date || *date < kFirst || *date > kLast) return std::nullopt;
  return date;
}

double read(const platform::json::ObjectReader& reader, std::string_view key) {
  return reader.parsed(key, parse, kExpected);
}

double decode(const platform::json::Value& value, std::string_view path) {
  const std::string text = platform::json::asText(value, path);
  if (const std::optional<double> date = parse(text)) return *date;
  throw platform::json::DecodeError(std::string(path), "expected " + std::string(kExpected));
}

}  // namespace json_dates
}  // namespace pommelbox
