#pragma once
// The one JSON reader and writer of the product, over nlohmann-json: strict
// kind checks, typed member reads that say which field was wrong, and the
// house output format. Every decoder of a stored or received document reads
// through `parse` and `ObjectReader`, so the depth cap, the integer range and
// the wording of errors are decided here once. Only the forward declarations
// are included here, so any header may include this one; a .cpp that builds
// or inspects values includes "Platform/Foundation/JsonValue.h".
//
// Reading a record:
//
//   Memo memoFromJSON(const json::ObjectReader& r) {
//     return Memo{r.parsed("id", Uuid::parse, "a UUID"), r.text("body"), ...};
//   }
//   const Result<json::Value> document = json::parse(bytes);  // fails: not JSON
//   const json::ObjectReader root(*document);     // not an object: DecodeError
//   root.integer("version");                      // required, signed 64-bit
//   std::vector<Memo> memos = root.list("memos", memoFromJSON);
//
// A failed read throws `DecodeError`, whose path names the field from the
// root ("memos[3].createdAt") and whose problem says what was wrong.
//
// Output format (all writers go through `encode`):
// - Keys of every object, at every depth, in ascending byte order (which is
//   code-point order for UTF-8). `Value` keeps objects sorted by itself;
//   `OrderedValue` keeps insertion order for the few outputs that must not be
//   sorted.
// - Pretty: two-space indentation, `"key": value`, one member or element per
//   line, empty containers as `{}` and `[]`. Compact: no white space at all.
// - Non-ASCII text is written as UTF-8, not as \u escapes; "/" is written as
//   is (readers must accept "\/" too, and do); control characters use the
//   short escapes (\n, \t, ...) or \u00XX. Ill-formed UTF-8 in a string is
//   written as U+FFFD rather than failing the whole document, unless the
//   writer asks `IllFormedText::refuse`.
// - Reals are written in the shortest form that reads back to the same double
//   (0.1, 1.0, 1e+100); integers never gain a fraction.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Foundation/Result.h"

namespace platform::json {

using Value = nlohmann::json;
using OrderedValue = nlohmann::ordered_json;

// The kind of a JSON value. A number written with a fraction or an exponent
// ("1.0", "1e2") is a real, never an integer; an integer too large for 64
// bits also reads as a real.
enum class Kind { null, boolean, integer, real, text, array, object };

Kind kindOf(const Value& value);
// "null", "a boolean", "an integer", "a real number", "a string", "an array",
// "an object": for messages.
const char* describe(Kind kind);

bool isNull(const Value& value);
bool isBoolean(const Value& value);
bool isInteger(const Value& value);  // an integer that fits std::int64_t
bool isReal(const Value& value);
bool isNumber(const Value& value);  // integer or real
bool isText(const Value& value);
bool isArray(const Value& value);
bool isObject(const Value& value);

// The integer, when `value` is one within the signed 64-bit range; none for
// anything else, whole reals ("5.0") included. Every integer read of this
// module goes through it.
std::optional<std::int64_t> integerValue(const Value& value);
// A number without a fraction within the signed 64-bit range, written as an
// integer or as a real ("5", "5.0", "5e0"): for outside reports whose writers
// do not tell the two apart. Stored files use `integerValue`.
std::optional<std::int64_t> wholeNumber(const Value& value);

// Lenient lookups for outside reports, where a member of the wrong kind is
// skipped rather than refused. Each takes what the one before gave, null
// included, so a chain of them never needs a check in between:
//
//   for (const Value* entry : elements(findMember(root, "items")))
//     if (const std::string* name = textValue(findMember(*entry, "_name"))) ...
//
// `key`'s value when `value` is an object that has it, else null.
const Value* findMember(const Value& value, std::string_view key);
// True when `value` is an array and every element an object.
bool isArrayOfObjects(const Value* value);
// The text when `value` is a string, else null.
const std::string* textValue(const Value* value);
// The number when `value` is an integer or a real, else none.
std::optional<double> numberValue(const Value* value);
// An array's elements in order; empty for anything else.
std::vector<const Value*> elements(const Value* value);
// An object's members in ascending key order; empty for anything else.
std::vector<std::pair<std::string_view, const Value*>> members(const Value* value);

// Deeper nesting than this is refused by `parse` (writers never produce it,
// and it keeps recursive consumers of a value off the end of the stack).
inline constexpr std::size_t maximumDepth = 512;

// Parses one JSON text (RFC 8259; no comments, no trailing commas, strings
// must be well-formed UTF-8); a failure says why.
Result<Value> parse(std::string_view text);

enum class Style { compact, pretty };
// `refuse` is for documents whose strings must read back exactly as they
// were given (identifiers, paths): encode then throws std::invalid_argument
// naming the first ill-formed byte, and nothing is written.
enum class IllFormedText { replace, refuse };
std::string encode(const Value& value, Style style = Style::compact, IllFormedText text = IllFormedText::replace);
std::string encode(const OrderedValue& value, Style style = Style::compact);

// A value that is missing or of the wrong kind. `path` locates it from the
// root ("rules[2].trigger.keyCode"; empty for the root itself).
class DecodeError : public std::runtime_error {
 public:
  DecodeError(std::string path, std::string problem);
  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
};

// Path helpers: memberPath("rules[2]", "name") == "rules[2].name",
// elementPath("rules", 2) == "rules[2]".
std::string memberPath(std::string_view parent, std::string_view key);
std::string elementPath(std::string_view parent, std::size_t index);

// Strict reads of one value; `path` only feeds the error.
bool asBoolean(const Value& value, std::string_view path = {});
std::int64_t asInteger(const Value& value, std::string_view path = {});
std::int64_t asInteger(const Value& value, std::int64_t minimum, std::int64_t maximum, std::string_view path = {});
// A non-negative integer up to 2^64 - 1.
std::uint64_t asUnsigned(const Value& value, std::string_view path = {});
double asNumber(const Value& value, std::string_view path = {});  // integer or real
std::string asText(const Value& value, std::string_view path = {});

// Reads the members of one JSON object. Required reads throw DecodeError when
// the member is missing, null or of another kind. Optional reads give none
// when the member is missing or null, and throw when it has another kind.
// Members not asked for are ignored. The value must outlive the reader.
class ObjectReader {
 public:
  // Throws DecodeError when `value` is not an object.
  explicit ObjectReader(const Value& value, std::string path = {});

  const Value& value() const { return *value_; }
  const std::string& path() const { return path_; }
  bool contains(std::string_view key) const;  // present, even when null
  const Value* find(std::string_view key) const;
  // `key`'s value; throws when it is missing.
  const Value& member(std::string_view key) const;

  bool boolean(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;
  std::int64_t integer(std::string_view key, std::int64_t minimum, std::int64_t maximum) const;
  std::uint64_t unsignedInteger(std::string_view key) const;
  double number(std::string_view key) const;
  std::string text(std::string_view key) const;
  const Value& array(std::string_view key) const;
  ObjectReader object(std::string_view key) const;
  // Every element must be of the kind asked for.
  std::vector<ObjectReader> objects(std::string_view key) const;
  std::vector<std::string> texts(std::string_view key) const;

  // A text member turned into a value by `parse` (text -> std::optional<T>,
  // such as `Uuid::parse` or `fromRaw<T>`); a text it refuses throws
  // "<path>: expected <expected>", `expected` being "a UUID" or the like.
  template <class Parse>
  auto parsed(std::string_view key, Parse&& parse, std::string_view expected) const {
    const std::string raw = text(key);
    auto value = std::invoke(parse, std::string_view(raw));
    if (!value) fail(key, std::string("expected ").append(expected));
    return std::move(*value);
  }

  // An array member of objects, each decoded by `decode` (ObjectReader ->
  // record); the element readers carry their paths ("entries[3]").
  template <class Decode>
  auto list(std::string_view key, Decode&& decode) const {
    using Record = std::decay_t<std::invoke_result_t<Decode&, const ObjectReader&>>;
    std::vector<Record> out;
    const std::vector<ObjectReader> elements = objects(key);
    out.reserve(elements.size());
    for (const ObjectReader& element : elements) out.push_back(std::invoke(decode, element));
    return out;
  }

  std::optional<bool> optionalBoolean(std::string_view key) const;
  std::optional<std::int64_t> optionalInteger(std::string_view key) const;
  std::optional<double> optionalNumber(std::string_view key) const;
  std::optional<std::string> optionalText(std::string_view key) const;
  std::optional<ObjectReader> optionalObject(std::string_view key) const;

  template <class Parse>
  auto optionalParsed(std::string_view key, Parse&& parse, std::string_view expected) const
      -> std::optional<std::decay_t<decltype(*std::invoke(parse, std::string_view()))>> {
    if (present(key) == nullptr) return std::nullopt;
    return parsed(key, std::forward<Parse>(parse), expected);
  }

  // Throws DecodeError for `key` with `problem`: for checks a decoder makes
  // beyond kinds ("unknown trigger type: x").
  [[noreturn]] void fail(std::string_view key, std::string_view problem) const;

 private:
  const Value* present(std::string_view key) const;  // none when missing or null
  const Value* value_;
  std::string path_;
};

}  // namespace platform::json
