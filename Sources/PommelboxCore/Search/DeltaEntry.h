#pragma once
// One entry that exists now according to file-system events: the live
// overlay's record, matched by the query engine on its folded forms.

#include <cstdint>
#include <string>

#include "PommelboxCore/Search/NameNormalizer.h"

namespace pommelbox {

struct DeltaEntry {
  std::string path;        // as reported; the overlay's key
  std::string foldedPath;  // the whole path folded, for further query terms
  Bytes foldedName;        // the last component folded, for the pattern and extensions
  bool isDirectory = false;
  std::int64_t region = 0;

  DeltaEntry() = default;
  DeltaEntry(std::string path, bool isDirectory, std::int64_t region);

  bool operator==(const DeltaEntry&) const = default;
};

// The platform's last-path-component rule: the text after the last "/",
// "/" itself for "/".
std::string lastPathComponent(std::string_view path);

}  // namespace pommelbox
