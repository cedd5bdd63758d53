#pragma once
// A property-list value: what defaults domains store and distributed
// notifications carry. Booleans, integers and reals stay distinct kinds, and
// a date is a kind of its own, never a number or a text that looks like one.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Foundation/Result.h"

namespace platform {

// A moment as property lists keep it: seconds since 1970-01-01T00:00:00Z.
struct PlistDate {
  double secondsSince1970 = 0;
  bool operator==(const PlistDate&) const = default;
};

class PlistValue {
 public:
  using Array = std::vector<PlistValue>;
  using Dictionary = std::map<std::string, PlistValue>;
  using Data = std::vector<std::uint8_t>;
  enum class Kind { boolean, integer, real, text, data, date, array, dictionary };

  PlistValue() : value_(Dictionary{}) {}
  // NOLINTBEGIN(google-explicit-constructor): implicit, so that values and
  // nested dictionaries are written as literals: `Dictionary{{"enabled", on}}`
  PlistValue(bool v) : value_(v) {}
  PlistValue(int v) : value_(static_cast<std::int64_t>(v)) {}
  PlistValue(std::int64_t v) : value_(v) {}
  PlistValue(double v) : value_(v) {}
  PlistValue(const char* v) : value_(std::string(v)) {}
  PlistValue(std::string v) : value_(std::move(v)) {}
  PlistValue(Data v) : value_(std::move(v)) {}
  PlistValue(PlistDate v) : value_(v) {}
  PlistValue(Array v) : value_(std::move(v)) {}
  PlistValue(Dictionary v) : value_(std::move(v)) {}
  // NOLINTEND(google-explicit-constructor)

  Kind kind() const { return static_cast<Kind>(value_.index()); }

  // Exact-kind reads: none when the value is of another kind.
  std::optional<bool> boolValue() const { return get<bool>(); }
  std::optional<std::int64_t> integerValue() const { return get<std::int64_t>(); }
  std::optional<double> realValue() const { return get<double>(); }
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const Data* data() const { return std::get_if<Data>(&value_); }
  std::optional<PlistDate> dateValue() const { return get<PlistDate>(); }
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }
  Array* array() { return std::get_if<Array>(&value_); }
  Dictionary* dictionary() { return std::get_if<Dictionary>(&value_); }

  // Integer or real as a double; none for other kinds.
  std::optional<double> numberValue() const;

  // Whether the date has a JSON form that reads back as a date: a finite
  // moment within the years 0000...9999.
  static bool isRepresentable(PlistDate date);

  // A dictionary's member; none when this is not a dictionary or lacks it.
  const PlistValue* member(const std::string& key) const;

  // A JSON form that fromJSON reads back nests at most this many arrays and
  // objects (the reader's cap, json::maximumDepth); data and dates are
  // written as objects, so each is one level too.
  static constexpr int maximumDepth = 512;

  // JSON form used on disk and on the wire. Data becomes {"$data": base64},
  // a date {"$date": ISO 8601 text in UTC, to the millisecond}; every other
  // kind maps to its JSON counterpart. Reading back, a "$date" whose text is
  // not such a date stays the dictionary it is written as.
  std::string toJSON(bool pretty = false) const;
  static std::optional<PlistValue> fromJSON(const std::string& json);
  // The same, saying why a text is refused (not JSON, nested too deep, a
  // null, a "$data" that is not base64).
  static Result<PlistValue> readJSON(std::string_view json);

  bool operator==(const PlistValue&) const = default;

 private:
  template <class T>
  std::optional<T> get() const {
    if (const T* v = std::get_if<T>(&value_)) return *v;
    return std::nullopt;
  }
  std::variant<bool, std::int64_t, double, std::string, Data, PlistDate, Array, Dictionary> value_;
};

}  // namespace platform
