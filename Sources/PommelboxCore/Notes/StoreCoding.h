#pragma once
// Strict JSON reads for the stores' records: a missing key or a value of the
// wrong kind makes the whole file undecodable (PrivateJSONFile then moves it
// aside). Included by .cpp files only.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Uuid.h"

namespace pommelbox::store_coding {

[[noreturn]] inline void fail(const char* what) {
  throw nlohmann::json::other_error::create(501, std::string("unexpected value: ") + what, nullptr);
}

inline std::string text(const nlohmann::json& j) {
  if (!j.is_string()) fail("text");
  return j.get<std::string>();
}
inline bool boolean(const nlohmann::json& j) {
  if (!j.is_boolean()) fail("boolean");
  return j.get<bool>();
}
inline std::int64_t integer(const nlohmann::json& j) {
  if (!j.is_number_integer()) fail("integer");
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) fail("integer");
  return j.get<std::int64_t>();
}
inline platform::Uuid uuid(const nlohmann::json& j) {
  const auto parsed = platform::Uuid::parse(text(j));
  if (!parsed) fail("UUID");
  return *parsed;
}
template <class T>
std::vector<T> list(const nlohmann::json& j) {
  if (!j.is_array()) fail("array");
  std::vector<T> out;
  out.reserve(j.size());
  for (const auto& element : j) out.push_back(element.get<T>());
  return out;
}

// A store's whole file: {"version": 1, "<key>": [records]}. Reading wants an
// integer version but does not look at its value.
template <class T>
nlohmann::json listDocument(const char* key, const std::vector<T>& records) {
  return {{"version", 1}, {key, records}};
}
template <class T>
std::vector<T> listFromDocument(const nlohmann::json& document, const char* key) {
  integer(document.at("version"));
  return list<T>(document.at(key));
}

}  // namespace pommelbox::store_coding
