// The Finder extension reads "finder-menu" whenever it builds a menu; any
// bytes must read as a set of items, each of which the file names, and the
// set must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PommelboxCore/Pro/FinderMenuFile.h"

using namespace pommelbox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const FinderMenuItems items = FinderMenuFile::items(content);
  for (FinderMenuItem item : items) {
    if (content.find(toRaw(item)) == std::string_view::npos) std::abort();
  }
  if (FinderMenuFile::items(FinderMenuFile::contents(items)) != items) std::abort();
  return 0;
}
