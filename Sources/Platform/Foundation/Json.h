#pragma once
// Helpers over nlohmann-json for product code that reads and writes JSON
// files: strict kind checks, typed member reads that say what was wrong, and
// the house output format. Only the forward declarations are included here;
// a .cpp that builds or inspects values includes <nlohmann/json.hpp> itself.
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
//   written as U+FFFD rather than failing the whole document.
// - Reals are written in the shortest form that reads back to the same double
//   (0.1, 1.0, 1e+100); integers never gain a fraction.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
bool isInteger(const Value& value);  // fits std::int64_t
bool isReal(const Value& value);
bool isNumber(const Value& value);   // integer or real
bool isText(const Value& value);
bool isArray(const Value& value);
bool isObject(const Value& value);

// Deeper nesting than this is refused by `parse` (writers never produce it,
// and it keeps recursive consumers of a value off the end of the stack).
inline constexpr std::size_t maximumDepth = 512;

// Parses one JSON text (RFC 8259; no comments, no trailing commas, strings
// must be well-formed UTF-8). None on failure, with a reason in `error`.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr);

enum class Style { compact, pretty };
std::string encode(const Value& value, Style style = Style::compact);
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
std::int64_t asInteger(const Value& value, std::int64_t minimum, std::int64_t maximum,
                       std::string_view path = {});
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
  double number(std::string_view key) const;
  std::string text(std::string_view key) const;
  const Value& array(std::string_view key) const;
  ObjectReader object(std::string_view key) const;
  // Every element must be of the kind asked for.
  std::vector<ObjectReader> objects(std::string_view key) const;
  std::vector<std::string> texts(std::string_view key) const;

  std::optional<bool> optionalBoolean(std::string_view key) const;
  std::optional<std::int64_t> optionalInteger(std::string_view key) const;
  std::optional<double> optionalNumber(std::string_view key) const;
  std::optional<std::string> optionalText(std::string_view key) const;
  std::optional<ObjectReader> optionalObject(std::string_view key) const;

 private:
  const Value* present(std::string_view key) const;  // none when missing or null
  const Value* value_;
  std::string path_;
};

}  // namespace platform::json
