/*
 * Wraps the JSON library's value type in three layers. First, parse refuses over-deep nesting
 * before the library sees the text and turns library exceptions into failure results. Second,
 * lookup helpers such as kindOf, integerValue, findMember and elements accept null pointers and
 * wrong kinds quietly, answering with none, nullptr or an empty list. Third, the as... functions
 * and ObjectReader throw DecodeError naming where in the document the value sits, with paths built
 * by memberPath and elementPath. ObjectReader holds only a pointer and a path, so readers, like
 * every pointer these helpers return, live only as long as the parsed value.
 */
#include "Platform/Foundation/JsonValue.h"

#include <cmath>
#include <limits>

namespace platform::json {
namespace {

// Nesting depth of a JSON text, counting brackets outside strings; stops
// counting once past `limit`. Malformed texts are left to the parser.
bool nestsDeeperThan(std::string_view text, std::size_t limit) {
  // Brackets count only outside strings, so the scan tracks whether it is inside one and whether
  // the last character was a backslash. In "a\"[" the escaped quote does not end the string, and
  // the [ is not counted.
  std::size_t depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Returns as soon as the limit is passed: with a limit of 2, "[[[" gives true at the third
      // bracket, whatever follows.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closer with no opener is ignored rather than taking the depth below zero; the parser
      // reports such texts.
      --depth;
    }
  }
  return false;
}

// The library's message without its "[json.exception.parse_error.101] " tag.
std::string withoutLibraryTag(std::string_view message) {
  // Only a message that starts with "[json." loses the text up to and including its first "] ";
  // any other message is kept whole.
  if (const auto end = message.find("] "); message.starts_with("[json.") && end != message.npos) {
    message.remove_prefix(end + 2);
  }
  return std::string(message);
}

[[noreturn]] void wrongKind(const Value& value, const char* expected, std::string_view path) {
  // The problem reads like "expected an integer, found a string"; the path is passed to
  // DecodeError separately.
  throw DecodeError(std::string(path), std::string("expected ") + expected + ", found " + describe(kindOf(value)));
}

}  // namespace

Kind kindOf(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null: return Kind::null;
    case Value::value_t::boolean: return Kind::boolean;
    // Both integer representations map to integer, so an unsigned value past INT64_MAX has kind
    // integer even though isInteger and integerValue reject it.
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned: return Kind::integer;
    case Value::value_t::number_float: return Kind::real;
    case Value::value_t::string: return Kind::text;
    case Value::value_t::array: return Kind::array;
    case Value::value_t::object: return Kind::object;
    case Value::value_t::binary:
    case Value::value_t::discarded: break;
  }
  return Kind::null;  // binary and discarded values never come out of `parse`
}

const char* describe(Kind kind) {
  switch (kind) {
    case Kind::null: return "null";
    case Kind::boolean: return "a boolean";
    case Kind::integer: return "an integer";
    case Kind::real: return "a real number";
    case Kind::text: return "a string";
    case Kind::array: return "an array";
    case Kind::object: return "an object";
  }
  return "a value";
}

bool isNull(const Value& value) { return value.is_null(); }
bool isBoolean(const Value& value) { return value.is_boolean(); }
// True only for integers that fit int64; a whole real such as 1.0 is not an integer here, and
// wholeNumber is the one that accepts it.
bool isInteger(const Value& value) { return integerValue(value).has_value(); }
bool isReal(const Value& value) { return value.is_number_float(); }
bool isNumber(const Value& value) { return value.is_number(); }
bool isText(const Value& value) { return value.is_string(); }
bool isArray(const Value& value) { return value.is_array(); }
bool isObject(const Value& value) { return value.is_object(); }

std::optional<std::int64_t> integerValue(const Value& value) {
  // The library keeps non-negative integers unsigned; reading one past
  // INT64_MAX as signed would wrap it to a negative number.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // 9223372036854775807 converts; 9223372036854775808 and above give none.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// Accepts reals with no fractional part: 3.0 gives 3, while 3.5, infinities and NaN give none.
// Integers go through integerValue.
std::optional<std::int64_t> wholeNumber(const Value& value) {
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(d) || std::floor(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(d);
  }
  return integerValue(value);
}

const Value* findMember(const Value& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  // An absent key and a non-object both give nullptr, so callers cannot tell them apart.
  const auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

bool isArrayOfObjects(const Value* value) {
  if (value == nullptr || !value->is_array()) return false;
  for (const Value& element : *value) {
    if (!element.is_object()) return false;
  }
  return true;
}

const std::string* textValue(const Value* value) {
  // The pointer refers to the string held inside the value and is valid only while that value
  // lives unchanged.
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::optional<double> numberValue(const Value* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  // Integers are converted to double too, so those beyond 2^53 may lose their lowest digits.
  return value->get<double>();
}

std::vector<const Value*> elements(const Value* value) {
  std::vector<const Value*> out;
  // Anything but an array, including nullptr, gives an empty list, just as an empty array does.
  if (value == nullptr || !value->is_array()) return out;
  out.reserve(value->size());
  for (const Value& element : *value) out.push_back(&element);
  return out;
}

std::vector<std::pair<std::string_view, const Value*>> members(const Value* value) {
  std::vector<std::pair<std::string_view, const Value*>> out;
  if (value == nullptr || !value->is_object()) return out;
  out.reserve(value->size());
  // Keys are views into the object's own keys, listed in the order the object iterates them.
  for (const auto& [key, member] : value->get_ref<const Value::object_t&>()) out.emplace_back(key, &member);
  return out;
}

Result<Value> parse(std::string_view text) {
  // The depth check runs first, so a deeply nested text is refused with a plain message before the
  // library parses it.
  if (nestsDeeperThan(text, maximumDepth)) {
    return failure("nesting deeper than " + std::to_string(maximumDepth) + " levels");
  }
  try {
    // With allow_exceptions every syntax error throws and comments are refused. The catch turns
    // the exception into a failure carrying the library's message.
    return Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                        /*ignore_comments=*/false);
  } catch (const Value::exception& e) {
    return failure(withoutLibraryTag(e.what()));
  }
}

std::string encode(const Value& value, Style style, IllFormedText text) {
  const int indent = style == Style::pretty ? 2 : -1;
  // With replace, ill-formed UTF-8 in strings is written as U+FFFD and encoding does not throw.
  // The strict path rethrows the library's error as std::invalid_argument without its tag.
  if (text == IllFormedText::replace) return value.dump(indent, ' ', false, Value::error_handler_t::replace);
  try {
    return value.dump(indent, ' ', false, Value::error_handler_t::strict);
  } catch (const Value::exception& e) {
    throw std::invalid_argument(withoutLibraryTag(e.what()));
  }
}

std::string encode(const OrderedValue& value, Style style) {
  // Ordered values always replace ill-formed UTF-8; this overload has no strict mode.
  return value.dump(style == Style::pretty ? 2 : -1, ' ', false, OrderedValue::error_handler_t::replace);
}

// what() holds "path: problem", or only the problem for an empty path, e.g. "items[2].name:
// missing". The two parts are also kept in path_ and problem_.
DecodeError::DecodeError(std::string path, std::string problem)
    : std::runtime_error(path.empty() ? problem : path + ": " + problem),
      path_(std::move(path)),
      problem_(std::move(problem)) {}

std::string memberPath(std::string_view parent, std::string_view key) {
  // Members join with a dot except at the root: ("", "id") gives "id", ("user", "id") gives
  // "user.id".
  std::string out(parent);
  if (!out.empty()) out += '.';
  out += key;
  return out;
}

std::string elementPath(std::string_view parent, std::size_t index) {
  // ("items", 2) gives "items[2]"; at the root it gives "[2]".
  return std::string(parent) + "[" + std::to_string(index) + "]";
}

bool asBoolean(const Value& value, std::string_view path) {
  if (!value.is_boolean()) wrongKind(value, "a boolean", path);
  return value.get<bool>();
}

std::int64_t asInteger(const Value& value, std::string_view path) {
  // is_number_integer holds for signed and unsigned integers but not for reals, so 1.0 is the
  // wrong kind. An unsigned value past INT64_MAX passes this test and is refused next as too
  // large.
  if (!value.is_number_integer()) wrongKind(value, "an integer", path);
  const std::optional<std::int64_t> n = integerValue(value);
  if (!n) throw DecodeError(std::string(path), "integer " + value.dump() + " is too large");
  return *n;
}

std::int64_t asInteger(const Value& value, std::int64_t minimum, std::int64_t maximum, std::string_view path) {
  // The range text is built only when an error needs it; both the wrong-kind and the out-of-range
  // messages name it.
  const auto range = [&] { return "an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum); };
  if (!value.is_number_integer()) wrongKind(value, range().c_str(), path);
  const std::optional<std::int64_t> n = integerValue(value);
  // With a range of 1 to 12, the value 13 gives "expected an integer from 1 to 12, found 13".
  if (!n || *n < minimum || *n > maximum) {
    throw DecodeError(std::string(path), "expected " + range() + ", found " + value.dump());
  }
  return *n;
}

std::uint64_t asUnsigned(const Value& value, std::string_view path) {
  static constexpr const char* kRange = "an integer from 0 to 18446744073709551615";
  if (!value.is_number_integer()) wrongKind(value, kRange, path);
  // Only values the library holds as unsigned pass. A parsed negative integer is held signed, so
  // -1 fails with the full range in the message.
  if (!value.is_number_unsigned()) {
    throw DecodeError(std::string(path), std::string("expected ") + kRange + ", found " + value.dump());
  }
  return value.get<std::uint64_t>();
}

double asNumber(const Value& value, std::string_view path) {
  if (!value.is_number()) wrongKind(value, "a number", path);
  // Integers are accepted as well and converted to double.
  return value.get<double>();
}

std::string asText(const Value& value, std::string_view path) {
  if (!value.is_string()) wrongKind(value, "a string", path);
  return value.get<std::string>();
}

// The reader keeps a pointer to value, which must outlive it. A non-object throws here, naming
// path.
ObjectReader::ObjectReader(const Value& value, std::string path) : value_(&value), path_(std::move(path)) {
  if (!value.is_object()) wrongKind(value, "an object", path_);
}

bool ObjectReader::contains(std::string_view key) const { return find(key) != nullptr; }

const Value* ObjectReader::find(std::string_view key) const {
  const auto it = value_->find(key);
  return it == value_->end() ? nullptr : &*it;
}

const Value* ObjectReader::present(std::string_view key) const {
  const Value* v = find(key);
  // A member whose value is null counts as absent, so the optional readers treat null and a
  // missing key alike.
  return v && !v->is_null() ? v : nullptr;
}

const Value& ObjectReader::member(std::string_view key) const {
  if (const Value* v = find(key)) return *v;
  // The path names the missing key, e.g. "settings.theme: missing".
  throw DecodeError(memberPath(path_, key), "missing");
}

bool ObjectReader::boolean(std::string_view key) const { return asBoolean(member(key), memberPath(path_, key)); }

std::int64_t ObjectReader::integer(std::string_view key) const {
  return asInteger(member(key), memberPath(path_, key));
}

std::int64_t ObjectReader::integer(std::string_view key, std::int64_t minimum, std::int64_t maximum) const {
  return asInteger(member(key), minimum, maximum, memberPath(path_, key));
}

std::uint64_t ObjectReader::unsignedInteger(std::string_view key) const {
  return asUnsigned(member(key), memberPath(path_, key));
}

double ObjectReader::number(std::string_view key) const { return asNumber(member(key), memberPath(path_, key)); }

std::string ObjectReader::text(std::string_view key) const { return asText(member(key), memberPath(path_, key)); }

// Only the member's kind is checked; its elements are left to the caller.
const Value& ObjectReader::array(std::string_view key) const {
  const Value& v = member(key);
  if (!v.is_array()) wrongKind(v, "an array", memberPath(path_, key));
  return v;
}

ObjectReader ObjectReader::object(std::string_view key) const {
  return ObjectReader(member(key), memberPath(path_, key));
}

std::vector<ObjectReader> ObjectReader::objects(std::string_view key) const {
  const Value& list = array(key);
  const std::string listPath = memberPath(path_, key);
  std::vector<ObjectReader> out;
  out.reserve(list.size());
  // Each element must be an object. The first one that is not throws with its index in the path,
  // e.g. "items[3]: expected an object, found null".
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list[i], elementPath(listPath, i));
  return out;
}

std::vector<std::string> ObjectReader::texts(std::string_view key) const {
  const Value& list = array(key);
  const std::string listPath = memberPath(path_, key);
  std::vector<std::string> out;
  out.reserve(list.size());
  // Stops at the first element that is not a string and throws with its indexed path; no partial
  // list is returned.
  for (std::size_t i = 0; i < list.size(); ++i) out.push_back(asText(list[i], elementPath(listPath, i)));
  return out;
}

std::optional<bool> ObjectReader::optionalBoolean(std::string_view key) const {
  // An absent or null member gives none. A present value of the wrong kind still throws rather
  // than being ignored.
  if (const Value* v = present(key)) return asBoolean(*v, memberPath(path_, key));
  return std::nullopt;
}

std::optional<std::int64_t> ObjectReader::optionalInteger(std::string_view key) const {
  if (const Value* v = present(key)) return asInteger(*v, memberPath(path_, key));
  return std::nullopt;
}

std::optional<double> ObjectReader::optionalNumber(std::string_view key) const {
  if (const Value* v = present(key)) return asNumber(*v, memberPath(path_, key));
  return std::nullopt;
}

std::optional<std::string> ObjectReader::optionalText(std::string_view key) const {
  if (const Value* v = present(key)) return asText(*v, memberPath(path_, key));
  return std::nullopt;
}

std::optional<ObjectReader> ObjectReader::optionalObject(std::string_view key) const {
  if (const Value* v = present(key)) return ObjectReader(*v, memberPath(path_, key));
  return std::nullopt;
}

// Lets callers report a problem of their own under the same path format as the built-in checks.
void ObjectReader::fail(std::string_view key, std::string_view problem) const {
  throw DecodeError(memberPath(path_, key), std::string(problem));
}

}  // namespace platform::json
