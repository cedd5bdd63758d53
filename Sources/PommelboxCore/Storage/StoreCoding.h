#pragma once
// The list documents of the stores ({"version": 1, "<key>": [records]}) and
// the reads their records share. Records decode strictly through the
// platform JSON reader: a missing key or a value of the wrong kind throws
// platform::json::DecodeError and makes the whole file undecodable
// (PrivateJSONFile then sets it aside). Included by .cpp files only.

#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/Uuid.h"

namespace pommelbox::store_coding {

inline platform::Uuid uuid(const platform::json::ObjectReader& reader, std::string_view key) {
  return reader.parsed(key, platform::Uuid::parse, "a UUID");
}

template <class T>
platform::json::Value listDocument(const char* key, const std::vector<T>& records) {
  return {{"version", 1}, {key, records}};
}

// Reading wants an integer version but does not look at its value.
// `decode` turns one element's reader into a record.
template <class Decode>
auto listFromDocument(const platform::json::Value& document, std::string_view key, Decode&& decode) {
  const platform::json::ObjectReader root(document);
  (void)root.integer("version");
  return root.list(key, std::forward<Decode>(decode));
}

}  // namespace pommelbox::store_coding
