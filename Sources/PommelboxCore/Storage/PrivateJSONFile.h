#pragma once
// One value kept as a private JSON file, written whole and atomically (a
// unique temporary file beside it, flushed, renamed over it; mode 0600), so a
// crash never leaves a torn file. A file that was read whole but does not
// decode is moved aside (".bak"; once that exists ".bak-<unix seconds>",
// then "-2", "-3"… so no earlier copy is ever replaced) and treated as
// absent. A file that cannot be read at all (no free descriptor, no
// permission, a folder or FIFO in its place, an I/O error) is left where it
// is and reported: it may well hold the user's data.
//
// Records describe their JSON form with to_json/from_json (found by
// argument-dependent lookup); this header only declares the JSON value type,
// so the templates below are instantiated in the stores' .cpp files, which
// include "Platform/Foundation/JsonValue.h".
//
//   PrivateJSONFile file{PrivateJSONFile::defaultURL("memos.json", services.applicationSupportFolder())};
//   std::optional<Payload> payload = file.load<Payload>();
//   if (auto saved = file.save(*payload, /*excludeFromBackup=*/false, /*pretty=*/true); !saved) ...

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"

namespace platform::json {
class ObjectReader;
}  // namespace platform::json

namespace pommelbox {

class PrivateJSONFile {
 public:
  explicit PrivateJSONFile(std::string url) : url_(std::move(url)) {}

  const std::string& url() const { return url_; }

  enum class LoadOutcome {
    loaded,    // decoded
    absent,    // nothing at the path
    setAside,  // read whole but not decodable: moved aside, treated as absent
  };
  // What a load found; for a file set aside, `note` says where it went or
  // why it stays.
  struct Loaded {
    LoadOutcome outcome = LoadOutcome::absent;
    std::string note;
  };

  // The decoded value, or nothing when there is no usable file.
  template <class T, class Json = platform::json::Value>
  std::optional<T> load() const {
    std::optional<T> value;
    // An unreadable file gives no value, as an absent one does; a store that
    // must tell them apart (and never replace what it could not read) loads
    // through loadDocument.
    (void)loadDocument([&value](const Json& document) { value = document.template get<T>(); });
    return value;
  }

  // Succeeds once the new content is in place. Never throws: a value that
  // cannot be encoded leaves the target untouched and fails.
  template <class T, class Json = platform::json::Value>
  platform::Result<> save(const T& value, bool excludeFromBackup = false, bool pretty = false) const {
    return saveDocument([&value] { return Json(value); }, excludeFromBackup, pretty);
  }

  // applicationSupport / "Pommelbox" / name.
  static std::string defaultURL(std::string_view name, const std::string& applicationSupport);

  // The untyped forms the templates use. `decode` throws for anything it
  // does not accept; `encode` may throw as well. A load fails when the file
  // could not be read at all: it is left in place, and the caller must not
  // replace it.
  platform::Result<Loaded> loadDocument(const std::function<void(const platform::json::Value&)>& decode) const;
  platform::Result<> saveDocument(const std::function<platform::json::Value()>& encode, bool excludeFromBackup,
                                  bool pretty) const;

  // The text of one document as every store writes it: the house JSON form
  // (sorted keys, compact or indented) with "/" written as "\/".
  static std::string encode(const platform::json::Value& document, bool pretty);

 private:
  platform::Result<std::string> moveAside() const;

  std::string url_;
};

// Dates in these files are ISO-8601 internet date-times in UTC with whole
// seconds ("2024-05-01T09:30:00Z"); seconds are counted from 1970 as in the
// platform clock. Reading accepts exactly that form, without fractions.
namespace json_dates {
// Throws std::out_of_range for a date the reader would refuse (not finite,
// or outside the years 0000 to 9999).
std::string encode(double secondsSince1970);
// The date a text of that form stands for; none for any other text.
std::optional<double> parse(std::string_view text);
// `key`'s date; throws platform::json::DecodeError naming the member for a
// missing value, another kind or another form.
double read(const platform::json::ObjectReader& reader, std::string_view key);
// The same for a lone value, `path` naming it in the error.
double decode(const platform::json::Value& value, std::string_view path = {});
}  // namespace json_dates

}  // namespace pommelbox
