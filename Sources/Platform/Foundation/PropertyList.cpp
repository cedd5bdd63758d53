/*
 * Converts property-list values to JSON text and back. toJson turns bytes into a one-member object
 * {"$data": base64 text} and dates into {"$date": ISO 8601 text}. fromJson reads such one-member
 * objects back as data or dates and any other object as a dictionary. Base64 is encoded and
 * decoded here with the standard alphabet, while date text comes from the iso8601 helpers and JSON
 * reading and writing from the json module.
 */
#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/Iso8601.h"
#include "Platform/Foundation/JsonValue.h"

namespace platform {

namespace {

using json::OrderedValue;
using json::Value;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const PlistValue::Data& data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Each full group of three bytes becomes four characters: the bytes 0x4D 0x61 0x6E make n =
  // 0x4D616E, which gives TWFu.
  for (; i + 2 < data.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(n >> s) & 0x3F];
  }
  // One or two bytes are left over and are padded with zero bits. One byte gives two characters
  // and "==", two bytes give three characters and "=".
  if (i < data.size()) {
    std::uint32_t n = std::uint32_t{data[i]} << 16;
    if (i + 1 < data.size()) n |= std::uint32_t{data[i + 1]} << 8;
    out += kBase64[(n >> 18) & 0x3F];
    out += kBase64[(n >> 12) & 0x3F];
    out += i + 1 < data.size() ? kBase64[(n >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

std::optional<PlistValue::Data> base64Decode(const std::string& text) {
  PlistValue::Data out;
  std::uint32_t buffer = 0;
  int bits = 0;
  std::size_t padding = 0;
  // Each character adds six bits to buffer. Once eight or more are held, the top eight come out as
  // a byte. Bits that never fill a byte are dropped, so text without padding is read as well.
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    // "=" may only come at the end, and an alphabet character after it rejects the text.
    if (padding > 0) return std::nullopt;
    const char* p = std::char_traits<char>::find(kBase64, 64, c);
    if (p == nullptr) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(p - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  // None, one or two "=" are accepted.
  if (padding > 2) return std::nullopt;
  return out;
}

std::string dateText(PlistDate date) { return iso8601::format(date.secondsSince1970, {.fractionalSeconds = true}); }

OrderedValue toJson(const PlistValue& v) {
  switch (v.kind()) {
    case PlistValue::Kind::boolean: return *v.boolValue();
    case PlistValue::Kind::integer: return *v.integerValue();
    case PlistValue::Kind::real: return *v.realValue();
    case PlistValue::Kind::text: return *v.text();
    case PlistValue::Kind::data: return OrderedValue{{"$data", base64Encode(*v.data())}};
    case PlistValue::Kind::date: return OrderedValue{{"$date", dateText(*v.dateValue())}};
    case PlistValue::Kind::array: {
      auto out = OrderedValue::array();
      for (const PlistValue& e : *v.array()) out.push_back(toJson(e));
      return out;
    }
    case PlistValue::Kind::dictionary: {
      auto out = OrderedValue::object();
      for (const auto& [k, e] : *v.dictionary()) out[k] = toJson(e);  // std::map: sorted keys
      return out;
    }
  }
  return nullptr;
}

// The depth cap is the reader's: json::parse refuses deeper nesting before
// a value is built, so this recursion stays within it.
Result<PlistValue> fromJson(const Value& j) {
  switch (j.type()) {
    case Value::value_t::boolean: return PlistValue(j.get<bool>());
    case Value::value_t::number_integer: return PlistValue(j.get<std::int64_t>());
    // Values above INT64_MAX become reals instead of wrapping to negative integers, and they lose
    // precision beyond 2^53.
    case Value::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return PlistValue(static_cast<double>(u));
      return PlistValue(static_cast<std::int64_t>(u));
    }
    case Value::value_t::number_float: return PlistValue(j.get<double>());
    case Value::value_t::string: return PlistValue(j.get<std::string>());
    case Value::value_t::array: {
      PlistValue::Array out;
      out.reserve(j.size());
      for (const auto& e : j) {
        auto v = fromJson(e);
        if (!v) return v;
        out.push_back(std::move(*v));
      }
      return PlistValue(std::move(out));
    }
    case Value::value_t::object: {
      // An object is read as data only when its sole member is "$data" holding a string. Bad
      // base64 there fails the whole read; the object does not fall back to a dictionary.
      if (j.size() == 1 && j.contains("$data") && j["$data"].is_string()) {
        auto data = base64Decode(j["$data"].get<std::string>());
        if (!data) return failure("\"$data\" holds text that is not base64");
        return PlistValue(std::move(*data));
      }
      // A "$date" whose text iso8601::parse rejects falls through and is kept as a one-member
      // dictionary.
      if (j.size() == 1 && j.contains("$date") && j["$date"].is_string())
        if (const auto seconds = iso8601::parse(j["$date"].get<std::string>())) return PlistValue(PlistDate{*seconds});
      PlistValue::Dictionary out;
      for (const auto& [k, e] : j.items()) {
        auto v = fromJson(e);
        if (!v) return v;
        out.emplace(k, std::move(*v));
      }
      return PlistValue(std::move(out));
    }
    default: return failure("null has no property-list form");  // binary and discarded never come out of json::parse
  }
}

}  // namespace

std::optional<double> PlistValue::numberValue() const {
  if (auto i = integerValue()) return static_cast<double>(*i);
  return realValue();
}

// A date counts as representable when its formatted text parses back. Empty text means formatting
// failed.
bool PlistValue::isRepresentable(PlistDate date) {
  const std::string text = dateText(date);
  return !text.empty() && iso8601::parse(text).has_value();
}

// Null when this value is not a dictionary or lacks the key; otherwise a pointer into this value's
// own dictionary.
const PlistValue* PlistValue::member(const std::string& key) const {
  const Dictionary* d = dictionary();
  if (d == nullptr) return nullptr;
  auto it = d->find(key);
  return it == d->end() ? nullptr : &it->second;
}

std::string PlistValue::toJSON(bool pretty) const {
  return json::encode(toJson(*this), pretty ? json::Style::pretty : json::Style::compact);
}

// Drops the reason readJSON gives for a failure.
std::optional<PlistValue> PlistValue::fromJSON(const std::string& json) {
  Result<PlistValue> value = readJSON(json);
  if (!value) return std::nullopt;
  return std::move(*value);
}

Result<PlistValue> PlistValue::readJSON(std::string_view json) {
  const Result<Value> document = json::parse(json);
  if (!document) return failure(document.error());
  return fromJson(*document);
}

}  // namespace platform
