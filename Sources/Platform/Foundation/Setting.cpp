/*
 * Implements the untyped half of a setting and the stock codings. SettingStore reads and writes
 * one key of a defaults domain and logs a refused write. Each coding's decode turns a stored
 * property-list value into an optional, where none means unusable and the setting falls back to
 * its default; encode gives the stored form back.
 */
#include "Platform/Foundation/Setting.h"

#include <limits>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

namespace platform {

namespace {

// Made on first use as a function-local static, and shared by every setting's store.
const Logger& settingsLog() {
  static const Logger log{"net.pommelfield.pommelbox", "Settings"};
  return log;
}

}  // namespace

namespace detail {

SettingStore::SettingStore(std::shared_ptr<DefaultsDomain> defaults, std::string key)
    : defaults_(std::move(defaults)), key_(std::move(key)) {}

std::optional<PlistValue> SettingStore::read() const { return defaults_->object(key_); }

bool SettingStore::write(const std::optional<PlistValue>& value) const {
  // A none value removes the key rather than storing anything. Either call answering false falls
  // through to the log and a false result.
  if (value ? defaults_->set(key_, *value) : defaults_->remove(key_)) return true;
  // The value itself stays out of the log: some settings hold paths or
  // names the user chose.
  settingsLog().error("cannot store the setting {} in {}; it keeps its previous value",
                      {pub(key_), pub(defaults_->name())});
  return false;
}

}  // namespace detail

std::optional<bool> SettingCoding<bool>::decode(const PlistValue& value) { return DefaultsDomain::booleanOf(value); }

PlistValue SettingCoding<bool>::encode(const bool& value) { return PlistValue(value); }

std::optional<int> SettingCoding<int>::decode(const PlistValue& value) {
  const std::optional<std::int64_t> integer = value.integerValue();
  if (!integer) return std::nullopt;
  // Saturates instead of wrapping. With a 32-bit int, a stored 5000000000 becomes 2147483647,
  // which the setting's clamp then still narrows.
  return static_cast<int>(
      std::clamp<std::int64_t>(*integer, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

PlistValue SettingCoding<int>::encode(const int& value) { return PlistValue(value); }

std::optional<std::string> SettingCoding<std::string>::decode(const PlistValue& value) {
  return DefaultsDomain::textOf(value);
}

PlistValue SettingCoding<std::string>::encode(const std::string& value) { return PlistValue(value); }

std::optional<std::vector<std::string>> SettingCoding<std::vector<std::string>>::decode(const PlistValue& value) {
  const PlistValue::Array* array = value.array();
  if (array == nullptr) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(array->size());
  for (const PlistValue& element : *array) {
    const std::string* text = element.text();
    // One non-text element makes the whole array unusable, so a stored ["a", 3] reads as the
    // default, not as ["a"].
    if (text == nullptr) return std::nullopt;
    texts.push_back(*text);
  }
  return texts;
}

PlistValue SettingCoding<std::vector<std::string>>::encode(const std::vector<std::string>& value) {
  PlistValue::Array array;
  array.reserve(value.size());
  for (const std::string& text : value) array.emplace_back(text);
  return PlistValue(std::move(array));
}

std::optional<std::optional<std::string>> SettingCoding<std::optional<std::string>>::decode(const PlistValue& value) {
  std::optional<std::string> text = DefaultsDomain::textOf(value);
  // The outer none means unusable. Decoding never yields the inner none: that state comes only
  // from a missing key.
  if (!text) return std::nullopt;
  return std::optional<std::string>(std::move(*text));
}

std::optional<PlistValue> SettingCoding<std::optional<std::string>>::encode(const std::optional<std::string>& value) {
  // No stored form, so SettingStore::write removes the key.
  if (!value) return std::nullopt;
  return PlistValue(*value);
}

}  // namespace platform
